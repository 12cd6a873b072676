/*
 * CTestFolder creates a unique folder under the system temp folder when built and removes it
 * recursively when destroyed, ignoring errors. Its helpers join relative names onto that folder
 * with "/" and write, read or test files there. Write creates parent folders and throws on a
 * failed write. ReadWholeFile never throws and returns an empty string for a file it cannot open.
 */
#include "TestFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/win32.h"

CTestFolder::CTestFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "updater-base-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_native = pattern;
}

CTestFolder::~CTestFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_native, ignored);
}

std::wstring CTestFolder::Wide() const { return win32::Utf8ToWide(m_native); }

std::string CTestFolder::PathOf(const std::string& relative) const { return m_native + "/" + relative; }

void CTestFolder::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path path(PathOf(relative));
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string CTestFolder::Read(const std::string& relative) const { return ReadWholeFile(PathOf(relative)); }

bool CTestFolder::Exists(const std::string& relative) const { return std::filesystem::exists(PathOf(relative)); }

std::string ReadWholeFile(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
