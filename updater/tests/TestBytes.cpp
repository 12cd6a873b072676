/*
 * Builds repeatable test data from a seed. RandomBytes takes the top byte of each step of a 64-bit
 * linear congruential state. Edited works on a copy of the base and cycles through three changes:
 * xor a byte with 0x5a, insert 1 to 64 RandomBytes, then erase 1 to 32 bytes. It stops early once
 * the copy is empty.
 */
#include "TestBytes.h"

namespace testutil {

std::string RandomBytes(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  uint64_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    out[i] = static_cast<char>(state >> 56);
  }
  return out;
}

std::string Edited(const std::string& base, int edits, uint32_t seed) {
  std::string out = base;
  uint64_t state = seed;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>(state >> 33);
  };
  for (int i = 0; i < edits && !out.empty(); ++i) {
    const size_t at = next() % out.size();
    switch (i % 3) {
      case 0: out[at] = static_cast<char>(out[at] ^ 0x5a); break;
      case 1: out.insert(at, RandomBytes(1 + next() % 64, static_cast<uint32_t>(next()))); break;
      default: out.erase(at, 1 + next() % 32); break;
    }
  }
  return out;
}

}  // namespace testutil
