// Whole files for tests: read all bytes, write all bytes.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Writes exactly these bytes (replacing the file), making its folders; false on failure.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
// Whether `text` holds `part`.
bool Contains(const std::string& text, const std::string& part);

}  // namespace testsupport
