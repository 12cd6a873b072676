#include "platform/win32/runtime_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/text.h"

namespace win32 {
namespace {

bool IsPrivateFolderOfMine(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Creates the folder 0700 when it is missing; true when it is a private folder of ours.
bool MakePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolderOfMine(path);
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  struct passwd entry, *found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return "";
  return found->pw_dir;
}

// The temp folder a process started without TMPDIR uses.
constexpr char kSystemTempFolder[] = "/tmp";

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp && *tmp) ? std::string(tmp) : std::string(kSystemTempFolder);
}

// Names above this length are shortened with a hash (file names are limited to 255 bytes).
constexpr size_t kMaxEncodedName = 180;

}  // namespace

std::string RuntimeDirectory() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && IsPrivateFolderOfMine(xdg)) return xdg;
  const std::string name = "/suite-runtime-" + std::to_string(geteuid());
  std::string shared = TempFolder() + name;
  if (MakePrivateFolder(shared)) return shared;
  // A TMPDIR that cannot hold the folder gives way to the system's temp folder, the one a
  // process started without TMPDIR uses: the user's processes then still agree on the folder,
  // so one name stays one mutex among them.
  std::string system = kSystemTempFolder + name;
  if (system != shared && MakePrivateFolder(system)) return system;
  // Anyone may create names in the temp folder, so another user can take that one first;
  // the user's own home cannot be pre-empted.
  std::string home = HomeFolder();
  if (!home.empty()) {
    std::string cache = home + "/.cache";
    mkdir(cache.c_str(), 0700);
    std::string own = cache + "/suite-runtime";
    if (MakePrivateFolder(own)) return own;
  }
  std::fprintf(stderr,
               "platform: no private runtime folder (%s, %s and the home folder's are missing, not private or "
               "cannot be made)\n",
               shared.c_str(), system.c_str());
  SetLastError(ERROR_ACCESS_DENIED);
  return std::string();
}

std::string RuntimeObjectFileName(const char* kind, const std::wstring& name) {
  std::string utf8 = WideToUtf8(name);
  std::string encoded;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '~';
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
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(StableHash(utf8)));
    encoded = encoded.substr(0, kMaxEncodedName - 17) + "#" + hash;
  }
  return std::string(kind) + "-" + encoded;
}

}  // namespace win32
