// Test data for the delta and staging tests: bytes that compress poorly, and versions of them
// with small scattered changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testutil {

// Deterministic bytes that compress poorly (a linear congruential sequence).
std::string RandomBytes(size_t size, uint32_t seed);
// `base` with `edits` small scattered changes, some insertions and deletions.
std::string Edited(const std::string& base, int edits, uint32_t seed);

}  // namespace testutil
