/*
 * Hashes up to 63 bytes of update.ini, read binary, into the id.
 */
#include "BasePackageId.h"

#include <cstdio>

#include "md5/Md5Digest.h"
#include "platform/win32.h"

std::wstring GetBasePackageId(const std::wstring& updateIniPath) {
  FILE* file = _wfopen(updateIniPath.c_str(), L"rb");
  if (!file) return std::wstring();
  char head[63];
  size_t got = std::fread(head, 1, sizeof(head), file);
  std::fclose(file);
  if (got == 0) return std::wstring();
  Md5Digest md5;
  md5.Update(head, got);
  std::string hex = md5.HexDigest();
  // Hex digits are ASCII, so widening each char unchanged is exact.
  return L"p" + std::wstring(hex.begin(), hex.end());
}
