/*
 * Shared helpers for MiscKit: one-line logging on the runtime log's "MiscKit" channel, paths
 * beside the program, a per-user settings folder, INI reads, a key derived from the program path,
 * and integer parsing. UserStateFile goes through UserStateFolder, which creates and checks the
 * folder on every call. Callers therefore get an empty path whenever the folder cannot be made or
 * is not a private folder owned by the effective user. The INI readers grow their buffers until a
 * call returns less than a truncated read would.
 */
#include "outside/misckit/core/MiscKitSupport.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "LogKit.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace misckit {
namespace {

std::string HomeFolder() {
  // HOME is preferred when set and non-empty, then the password database. If neither gives a
  // folder, the result is empty.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return entry->pw_dir;
  return std::string();
}

// Makes the folder and the missing folders above it.
bool MakeFolders(const std::string& folder) {
  // Searching starts at index 1 so an absolute path does not try an empty prefix. For "/a/b", "/a"
  // is made first, then "/a/b". Folders that already exist are accepted whatever their mode.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    std::string level = at == std::string::npos ? folder : folder.substr(0, at);
    if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) return true;
  }
}

bool IsPrivateFolderOfMine(const std::string& folder) {
  struct stat st;
  // lstat makes a symbolic link in place of the folder fail S_ISDIR. The folder must belong to the
  // effective user and have no group or other permission bits.
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

// The logger is acquired and released on every call.
void LogLine(const std::wstring& text) {
  LightLogger::CLogger* logger = LightLogger::CLogger::GetLogger(L"MiscKit", LightLogger::LIGHT_LOG_FILE_RUNTIME);
  logger->WriteLogLine(text.c_str(), LightLogger::kDefaultLogLevel);
  logger->Release();
}

std::wstring InstallationFile(const wchar_t* relative) { return outside::ProgramFolder() + L"\\" + relative; }

std::wstring UserStateFolder() {
  std::string folder;
  if (const char* chosen = std::getenv("MISCKIT_USER_DIR"); chosen && *chosen) {
    folder = chosen;
  } else {
    std::string home = HomeFolder();
    if (home.empty()) {
      LogLine(L"no home folder for the user's settings");
      return std::wstring();
    }
    folder = home + "/.config/misckit";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!MakeFolders(folder) || !IsPrivateFolderOfMine(folder)) {
    LogLine(L"refusing the user's settings folder " + win32::Utf8ToWide(folder) +
            L" (cannot be made, or not a private folder of this user)");
    return std::wstring();
  }
  return win32::Utf8ToWide(folder);
}

std::wstring UserStateFile(const wchar_t* name) {
  std::wstring folder = UserStateFolder();
  return folder.empty() ? folder : folder + L"/" + name;
}

std::vector<std::wstring> IniKeyNames(const std::wstring& file, const std::wstring& section) {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    DWORD length = GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer.data(),
                                            static_cast<DWORD>(buffer.size()), file.c_str());
    // With a null key, the call lists every key name, each ending in a NUL, with one extra NUL at
    // the end. A 1024 buffer that is too small answers 1022, so it is doubled to 2048 and the call
    // is repeated.
    if (length + 2 < buffer.size()) break;  // a cut list answers size - 2
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::wstring> names;
  // The walk stops at the empty name formed by the final NUL.
  for (const wchar_t* name = buffer.data(); *name; name += wcslen(name) + 1) names.emplace_back(name);
  return names;
}

std::wstring IniText(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    DWORD length = GetPrivateProfileStringW(section, key, fallback, buffer.data(), static_cast<DWORD>(buffer.size()),
                                            file.c_str());
    // A 300-character value read into 256 slots answers 255. The buffer doubles to 512, and the
    // next answer of 300 is returned.
    if (length + 1 < buffer.size()) return std::wstring(buffer.data(), length);  // a cut value answers size - 1
    buffer.resize(buffer.size() * 2);
  }
}

// The result is the MD5 of the program path in UTF-8, written as 32 lowercase hex digits. It is
// "program" if the digest fails.
std::wstring ProgramKey() {
  std::string path = win32::WideToUtf8(outside::ProgramPath());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(path.data(), path.size(), digest, &length, EVP_md5(), nullptr)) return L"program";
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring key;
  for (unsigned int i = 0; i < length; ++i) {
    key += kHex[digest[i] >> 4];
    key += kHex[digest[i] & 15];
  }
  return key;
}

// Accepts an optional sign followed only by digits, with no blanks. Empty text or a lone sign
// returns false. value changes only on success.
bool ParseInt(const std::wstring& text, long long& value) {
  if (text.empty()) return false;
  size_t at = (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
  if (at == text.size()) return false;
  long long result = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < L'0' || text[at] > L'9') return false;
    // The check runs before each further digit, so the largest accepted magnitude is about 2^40
    // times ten, far inside long long.
    if (result > (1LL << 40)) return false;  // far beyond any value read here
    result = result * 10 + (text[at] - L'0');
  }
  value = text[0] == L'-' ? -result : result;
  return true;
}

}  // namespace misckit
