// A unique folder under the temp folder for one test, removed with everything in it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/text.h"

class CTempFolder {
 public:
  CTempFolder() {
    std::string base = std::filesystem::temp_directory_path().string() + "/platform-win32-XXXXXX";
    if (!mkdtemp(base.data())) std::abort();
    m_path = base;
  }
  ~CTempFolder() {
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  const std::string& Native() const { return m_path; }
  std::string Native(const std::string& name) const { return m_path + "/" + name; }
  // The same path as a Windows-style wide path with backslashes.
  std::wstring Wide(const std::string& name = std::string()) const {
    std::wstring w = win32::Utf8ToWide(name.empty() ? m_path : m_path + "/" + name);
    for (wchar_t& c : w)
      if (c == L'/') c = L'\\';
    return w;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string m_path;
};
