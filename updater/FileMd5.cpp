#include "FileMd5.h"

#include <cstdio>
#include <memory>

#include "FileRead.h"
#include "md5/Md5Digest.h"

namespace {

constexpr size_t kFileBlockBytes = 256 * 1024;

}  // namespace

std::wstring GetFileMd5(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  FILE* file = OpenFileForReading(path);
  if (!file) return std::wstring();
  // Digested block by block: a package of hundreds of megabytes never has to fit in memory
  // at once, and the cache-sized buffer keeps the digest as fast as md5sum.
  std::unique_ptr<char[]> block(new char[kFileBlockBytes]);
  Md5Digest md5;
  size_t got;
  while ((got = std::fread(block.get(), 1, kFileBlockBytes, file)) > 0) md5.Update(block.get(), got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::wstring();
  std::string hex = md5.HexDigest();
  return std::wstring(hex.begin(), hex.end());
}
