// A fresh folder under the temp folder for one test, removed with everything in it (read-only
// leftovers too) when the object goes; and small helpers to lay out files in it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32/text.h"

namespace testsupport {

namespace fs = std::filesystem;

// A new private folder "<prefix>-XXXXXX" under `under`, by default $TMPDIR (else the system's
// temp folder); empty when none can be made. The caller removes it.
std::string NewTempFolder(const std::string& prefix, const std::string& under = std::string());

class CTempFolder {
 public:
  explicit CTempFolder(const std::string& prefix = "suite-test", const std::string& under = std::string());
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const fs::path& Path() const { return m_path; }
  const std::string& Native() const { return m_native; }
  // A path under the folder; relative names use "/" and may name sub-folders.
  std::string Native(const std::string& relative) const { return m_native + "/" + relative; }
  fs::path operator/(const std::string& relative) const { return m_path / relative; }
  // The folder, or a path under it, as the Windows-style wide path (backslashes) that the
  // platform layer and the system's code take. Only for tests that link a platform layer.
  std::wstring Wide(const std::string& relative = std::string()) const {
    std::wstring wide = win32::Utf8ToWide(relative.empty() ? m_native : Native(relative));
    for (wchar_t& c : wide)
      if (c == L'/') c = L'\\';
    return wide;
  }

  // Writes a file with exactly these bytes, making its folders.
  void Write(const std::string& relative, const std::string& bytes) const;
  // A file's bytes, empty when it cannot be read.
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  fs::path m_path;
  std::string m_native;
};

// Removes a folder tree whatever its permissions; no error when it is not there.
void RemoveTree(const fs::path& path);

}  // namespace testsupport
