// COpFile: whole-file reads, shared by the digests, staging and the flushed copy.
#include <cerrno>
#include <cstdio>
#include <new>

#include "COpFile.h"
#include "FileRead.h"
#include "LogFile.h"

FILE* OpenFileForReading(const std::wstring& path) {
  FILE* file = nullptr;
  if (_wfopen_s(&file, path.c_str(), L"rb") != 0) {
    LogError("COpFile::ReadFileToMem",
             L"ReadFileToMem::_wfopen_s = false,GetLastError=" + std::to_wstring(GetLastError()) + L".");
  }
  return file;
}

bool COpFile::ReadFileToMem(const std::wstring& path, std::unique_ptr<char[]>& buffer, size_t& size) {
  if (path.empty()) return false;
  FILE* file = OpenFileForReading(path);
  if (!file) return false;
  long long length = -1;
  if (_fseeki64(file, 0, SEEK_END) == 0) length = _ftelli64(file);
  if (length < 0 || _fseeki64(file, 0, SEEK_SET) != 0) {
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
