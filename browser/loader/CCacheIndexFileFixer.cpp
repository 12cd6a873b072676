// The older core's cache repair. The index file's header is the engine's block-file cache
// index: magic 0xC103CAC3 at 0, version 2.x at 4, the table length at 28, a 368-byte header
// followed by 4 bytes per table entry. Nothing here is logged: the loader logs the result.
#include "CCacheIndexFileFixer.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <thread>

#include "browser/loader/CacheBackupName.h"
#include "browser/loader/LoaderPaths.h"
#include "platform/win32.h"

namespace {

constexpr uint32_t kIndexMagic = 0xC103CAC3u;
constexpr uint32_t kIndexHeaderSize = 368;
constexpr uint32_t kSmallestIndex = kIndexHeaderSize + 4 * 65536;  // 262512

uint32_t ReadLittleEndian(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

bool IsDots(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

bool IsLink(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

}  // namespace

CCacheIndexFileFixer::~CCacheIndexFileFixer() = default;

CCacheIndexFileFixer& CCacheIndexFileFixer::GetInstance() {
  static CCacheIndexFileFixer s_fixer;
  return s_fixer;
}

int CCacheIndexFileFixer::DoFixWork(int useNewCore) {
  m_nUseNewCore = useNewCore;
  int damaged = 0;
  try {
    const std::wstring moduleDir = GetModuleDir();
    if (moduleDir.empty()) return 0;  // never a cache (or backups to delete) at the root instead
    const std::wstring index = moduleDir + L"\\KWWeb\\Cache\\index";
    if (PathFileExistsW(index.c_str()) && CheckIndexFileValidity(index.c_str()) == 0) {
      RenameDirectory();  // a failed move leaves the cache in place; it is still reported damaged
      damaged = 1;
    }
    // The thread gets the folder, not the object, which may be destroyed at exit while it runs.
    std::thread(&CCacheIndexFileFixer::DeleteBackupDirectories, moduleDir + L"\\KWWeb\\").detach();
  } catch (...) {
    // Out of memory, or no thread could be started: the backups wait for the next run.
  }
  return damaged;
}

int CCacheIndexFileFixer::CheckIndexFileValidity(const wchar_t* path) {
  if (!path || !*path) return 1;
  // Held open by a running engine (a sharing violation) counts as valid, any other failure
  // to open or map as damaged. Without sharing modes on this platform the first never
  // happens; a read-only index cannot be opened for writing and so counts as damaged.
  auto failed = [] { return GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 0; };
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed();
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    CloseHandle(file);
    return 0;  // no size to map, and a made-up one would make the file that long
  }
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, size, nullptr);
  if (!mapping) {
    int result = failed();
    CloseHandle(file);
    return result;
  }
  // Mapped for reading and writing as the engine maps it; nothing is ever written.
  const auto* view = static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  if (!view) {
    int result = failed();
    CloseHandle(mapping);
    CloseHandle(file);
    return result;
  }
  int valid = 0;
  if (size >= kSmallestIndex) {
    const uint32_t magic = ReadLittleEndian(view);
    const uint32_t version = ReadLittleEndian(view + 4);
    const int32_t tableLength = static_cast<int32_t>(ReadLittleEndian(view + 28));
    valid = magic == kIndexMagic && (version >> 16) == 2 && tableLength > 0 && (tableLength & 0xFFFF) == 0 &&
            size >= GetIndexSize(tableLength);
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(file);
  return valid;
}

int CCacheIndexFileFixer::RenameDirectory() {
  const std::wstring from = GetModuleDir() + L"\\KWWeb\\Cache";
  const __time64_t now = _time64(nullptr);
  struct tm local {};
  wchar_t stamp[20] = {};
  if (_localtime64_s(&local, &now) != 0 || std::wcsftime(stamp, 20, L"%Y%m%d%H%M", &local) == 0) return 0;
  const std::wstring to = from + L"_" + stamp + L"_bak";
  if (!MoveFileW(from.c_str(), to.c_str())) {
    TRACESystemError();
    return 0;
  }
  return 1;
}

void CCacheIndexFileFixer::DeleteBackupDirectories(const std::wstring& backupParent) {
  try {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((backupParent + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      if (!IsFolder(entry) || !kwloader::IsCacheBackupName(entry.cFileName)) continue;
      const std::wstring backup = backupParent + entry.cFileName;
      // A link named like a backup goes itself; what it points at is not ours.
      if (!IsLink(entry)) DeleteDirectoryContents(backup);
      if (!RemoveDirectoryW(backup.c_str())) TRACESystemError();
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  } catch (...) {
    // Out of memory on the clean-up thread: the rest waits for the next run.
  }
}

void CCacheIndexFileFixer::DeleteDirectoryContents(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsDots(entry.cFileName)) continue;
    const std::wstring path = folder + L"\\" + entry.cFileName;
    bool removed;
    if (IsFolder(entry)) {
      // A folder link is removed, never followed: its target lies outside the backup.
      if (!IsLink(entry)) DeleteDirectoryContents(path);
      removed = RemoveDirectoryW(path.c_str()) != FALSE;
    } else {
      removed = DeleteFileW(path.c_str()) != FALSE;
    }
    if (!removed) TRACESystemError();
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

std::wstring CCacheIndexFileFixer::GetModuleDir() const {
  std::wstring folder = GetFilePath(kwloader::ModuleFileName().c_str());
  kwloader::RemoveNewCefEngineEnding(folder);
  if (m_nUseNewCore && !folder.empty()) folder += L"\\NewCefEngine";
  return folder;
}

std::wstring CCacheIndexFileFixer::GetFilePath(const wchar_t* path) const {
  return kwloader::FolderOf(path ? path : L"");
}

void CCacheIndexFileFixer::TRACESystemError() {
  LPWSTR text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
                 nullptr);
  if (text) LocalFree(text);
}

unsigned long long CCacheIndexFileFixer::GetIndexSize(int tableLength) {
  // In 64 bits: 4 x a large table length overflows 32 bits and would pass a short file.
  return 4ull * static_cast<unsigned long long>(static_cast<unsigned int>(tableLength)) + kIndexHeaderSize;
}
