// Writes a package archive with minizip: deflated entries that keep the Unix mode (so
// executables stay executable after unpacking) and the file's time stamp.
#pragma once

#include <ctime>
#include <string>

class CZipWriter {
 public:
  ~CZipWriter();
  bool Create(const std::string& path);
  bool AddFolder(const std::string& name);
  bool AddFile(const std::string& name, const std::string& data, unsigned mode, std::time_t mtime);
  // False when the archive's directory could not be written.
  bool Close();

 private:
  bool Add(const std::string& name, const std::string& data, unsigned mode, std::time_t mtime);
  void* m_zip = nullptr;
};
