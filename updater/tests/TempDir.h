// Test helpers: a unique temporary folder removed after the test, and whole-file I/O.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace testutil {

namespace fs = std::filesystem;

class CTempDir {
public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  const fs::path& Path() const { return m_path; }
  fs::path operator/(const std::string& name) const { return m_path / name; }

private:
  fs::path m_path;
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& data);
// Deterministic bytes that compress poorly (a linear congruential sequence).
std::string RandomBytes(size_t size, uint32_t seed);
// `base` with `edits` small scattered changes, some insertions and deletions.
std::string Edited(const std::string& base, int edits, uint32_t seed);
// Runs a command line through /bin/sh and returns its exit status (-1 if it did not exit).
int RunCommand(const std::string& command);

}  // namespace testutil
