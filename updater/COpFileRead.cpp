// COpFile: whole-file reads, shared by the digests, staging and the flushed copy.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "COpFile.h"
#include "FileRead.h"
#include "LogFile.h"

FILE* OpenFileForReading(const std::wstring& path) {
  FILE* file = std::fopen(win32::ToNativePath(path).c_str(), "rb");
  struct stat info;
  if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    // Windows refuses to open a folder as a file.
    std::fclose(file);
    file = nullptr;
    errno = EACCES;
  }
  if (!file) {
    LogError("COpFile::ReadFileToMem", L"ReadFileToMem::_wfopen_s = false,GetLastError=" +
                                           std::to_wstring(Win32ErrorFromErrno(errno)) + L".");
  }
  return file;
}

bool COpFile::ReadFileToMem(const std::wstring& path, std::unique_ptr<char[]>& buffer, size_t& size) {
  if (path.empty()) return false;
  FILE* file = OpenFileForReading(path);
  if (!file) return false;
  long long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = ftello(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return false;
  }
  std::unique_ptr<char[]> content(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
  if (!content) {
    std::fclose(file);
    size = 0;
    return false;
  }
  // A file that shrank while it was read would otherwise hand back uninitialised bytes.
  size_t got = std::fread(content.get(), 1, static_cast<size_t>(length), file);
  std::fclose(file);
  if (got != static_cast<size_t>(length)) return false;
  content[got] = '\0';
  buffer = std::move(content);
  size = got;
  return true;
}
