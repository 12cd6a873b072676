// The benchmarks' input: a file of pseudo-random bytes (fixed seed, so runs compare).
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

inline bool WriteRandomFile(const std::string& path, size_t megabytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::mt19937_64 random(2026);
  std::vector<uint64_t> block(1 << 17);  // 1 MiB
  bool ok = true;
  for (size_t i = 0; i < megabytes && ok; ++i) {
    for (uint64_t& word : block) word = random();
    ok = std::fwrite(block.data(), sizeof(uint64_t), block.size(), file) == block.size();
  }
  return std::fclose(file) == 0 && ok;
}
