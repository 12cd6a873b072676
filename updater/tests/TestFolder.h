// A fresh folder under the system's temp folder for one test, removed with everything in it
// when the test ends; and small helpers to lay out files in it.
#pragma once

#include <string>

class CTestFolder {
 public:
  CTestFolder();
  ~CTestFolder();
  CTestFolder(const CTestFolder&) = delete;
  CTestFolder& operator=(const CTestFolder&) = delete;

  // The folder as a native path and as the wide text the updater takes.
  const std::string& Native() const { return m_native; }
  std::wstring Wide() const;
  // A path under the folder; relative names use "/" and may name sub-folders.
  std::string PathOf(const std::string& relative) const;
  // Writes a file (creating its folders) with exactly these bytes.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string m_native;
};

// A file's whole content (empty when it cannot be read).
std::string ReadWholeFile(const std::string& nativePath);
