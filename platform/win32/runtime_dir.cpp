#include "platform/win32/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/errors.h"
#include "platform/win32/text.h"

namespace win32 {
namespace {

bool IsPrivateFolderOfMine(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp && *tmp) ? std::string(tmp) : std::string("/tmp");
}

// Names above this length are shortened with a hash (file names are limited to 255 bytes).
constexpr size_t kMaxEncodedName = 180;

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

std::string RuntimeDirectory() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && IsPrivateFolderOfMine(xdg))
    return xdg;
  std::string folder = TempFolder() + "/suite-runtime-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    SetLastError(Win32ErrorFromErrno(errno));
    return std::string();
  }
  if (!IsPrivateFolderOfMine(folder)) {
    std::fprintf(stderr, "platform: refusing runtime folder %s (not a private folder of this user)\n",
                 folder.c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return std::string();
  }
  return folder;
}

std::string RuntimeObjectFileName(const char* kind, const std::wstring& name) {
  std::string utf8 = WideToUtf8(name);
  std::string encoded;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '~';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  if (encoded.size() > kMaxEncodedName) {
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(Fnv1a(utf8)));
    encoded = encoded.substr(0, kMaxEncodedName - 17) + "#" + hash;
  }
  return std::string(kind) + "-" + encoded;
}

}  // namespace win32
