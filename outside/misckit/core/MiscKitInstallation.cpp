// Checks of the installation the program runs from, and the calls that are only noted.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "installation/ClientFileList.h"
#include "MiscKit.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

// A notice longer than this is not a one-line notice; its first line is still read.
constexpr size_t kMaxNoticeBytes = 64 * 1024;

// realpath resolves links and ".." before the last slash is cut off. A path that cannot be
// resolved gives an empty string, and so does a file directly under "/", because the slash at
// index 0 leaves nothing before it.
std::string RealFolderOf(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return std::string();
  std::string full = resolved;
  size_t slash = full.find_last_of('/');
  return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

struct LoadedLibraries {
  std::string programFolder;
  std::set<std::wstring> names;  // file names of libraries loaded from other folders
};

// Called by dl_iterate_phdr once per loaded object. It always returns 0, so the walk covers every
// object. Only bare file names are kept, so two libraries with one name in different folders count
// once.
int CollectLibrary(dl_phdr_info* info, size_t, void* data) {
  auto* loaded = static_cast<LoadedLibraries*>(data);
  std::string path = info->dlpi_name ? info->dlpi_name : "";
  // The program itself has no name here, the kernel's vDSO no folder.
  if (path.find('/') == std::string::npos) return 0;
  // Comparing resolved folders means a library reached through a link into the program folder
  // still counts as the program's own.
  if (RealFolderOf(path) == loaded->programFolder) return 0;
  loaded->names.insert(win32::Utf8ToWide(path.substr(path.find_last_of('/') + 1)));
  return 0;
}

}  // namespace

namespace MiscKitFuncNamespace {

// The list file's relative paths are checked one by one. The first missing path, or the missing
// list itself, is put in message and logged, and the function returns 0.
int CheckFileMD5Legal(bool tradeClient, std::wstring& message) {
  (void)tradeClient;
  try {
    std::wstring folder = outside::ProgramFolder();
    std::wstring list = folder + L"\\orb7_filelist.lst";
    std::vector<std::wstring> paths;
    if (!ReadClientFileList(list, paths)) {
      message = L"客户端缺少文件:" + list;
      misckit::LogLine(message);
      return 0;
    }
    for (const std::wstring& path : paths) {
      std::wstring full = folder + L"\\" + path;
      if (!PathFileExistsW(full.c_str())) {
        message = L"客户端缺少文件:" + full;
        misckit::LogLine(message);
        return 0;
      }
    }
    return 1;
  } catch (...) {
    return 1;  // out of memory says nothing about the files
  }
}

// Only the first line of the notice is taken, with a UTF-8 byte order mark and a CR before the
// newline removed. A missing file or text that is not UTF-8 leaves message empty.
void CheckAppIsNeedClearData(std::wstring& message) {
  // The caller passes the string the client-file check filled: it must not stay as a notice.
  message.clear();
  try {
    std::wstring path = misckit::InstallationFile(L"config\\ClearDataNotice.txt");
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return;
    std::string bytes(kMaxNoticeBytes, '\0');
    size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(read);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // With no newline, find gives npos and all the bytes read are taken.
    std::string line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::wstring text;
    if (!win32::TryUtf8ToWide(line, text)) {
      misckit::LogLine(L"" + path + L" is not UTF-8 text; no notice");
      return;
    }
    message = text;
  } catch (...) {
    message.clear();
  }
}

// Names of libraries loaded from outside the program's resolved folder are matched, ignoring case,
// against the plain files beside the program. For example, libssl.so.3 loaded from /usr/lib plus a
// file libssl.so.3 in the program folder returns false with path naming that file. An unlistable
// folder returns true.
bool CheckDLLIsLegal(std::wstring& path) {
  try {
    std::wstring folder = outside::ProgramFolder();
    LoadedLibraries loaded;
    loaded.programFolder = RealFolderOf(win32::WideToUtf8(outside::ProgramPath()));
    dl_iterate_phdr(CollectLibrary, &loaded);

    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool legal = true;
    do {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      for (const std::wstring& name : loaded.names) {
        if (!win32::EqualsNoCase(name, entry.cFileName)) continue;
        path = folder + L"/" + entry.cFileName;
        legal = false;
        break;
      }
    } while (legal && FindNextFileW(find, &entry));
    FindClose(find);
    if (!legal) misckit::LogLine(L"a file beside the program is named like a system library: " + path);
    return legal;
  } catch (...) {
    return true;
  }
}

// Both of these calls only record that they were made.
void CreatTradeDllMD5() { outside::CCallRecord("MiscKit", "CreatTradeDllMD5").Write(); }

void InitAppFontType() { outside::CCallRecord("MiscKit", "InitAppFontType").Write(); }

// text keeps the caller's value when the key is empty or absent. A null section or key returns at
// once.
void GetRemoteConfigUrl(LPCWSTR section, LPCWSTR key, std::wstring& text, bool tradeConfig) {
  try {
    if (!section || !key) return;
    std::wstring file =
        misckit::InstallationFile(tradeConfig ? L"tradeConfig\\RemoteConfig.ini" : L"config\\RemoteConfig.ini");
    std::wstring value = misckit::IniText(file, section, key);
    if (!value.empty()) text = value;
  } catch (...) {}
}

// The major version is multiplied by ten before the minor is added, so a version 6.1 gives 61.
int GetSysVersion() { return static_cast<int>(win32::kWindowsVersion.major * 10 + win32::kWindowsVersion.minor); }

}  // namespace MiscKitFuncNamespace

namespace UserRightComFunc {

// The probe name carries the process id and a random number, so processes probing at once do not
// collide. CREATE_NEW fails rather than reuse an existing file. The probe is deleted after a
// successful create. An exception after success still returns true.
bool ShowRightTipIFNeed(LPCWSTR productName) {
  bool writable = false;
  try {
    std::random_device random;
    std::wstring probe = misckit::InstallationFile(
        (L".write-probe-" + std::to_wstring(getpid()) + L"-" + std::to_wstring(random())).c_str());
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      writable = true;
      CloseHandle(file);
      DeleteFileW(probe.c_str());
    } else {
      misckit::LogLine(L"the program folder cannot be written: " + outside::ProgramFolder());
    }
    // The tip itself is not shown: the answer and the product are noted.
    outside::CCallRecord("MiscKit", "UserRightComFunc::ShowRightTipIFNeed")
        .Arg("product", productName)
        .Arg("writable", writable)
        .Write();
  } catch (...) {}
  return writable;
}

}  // namespace UserRightComFunc
