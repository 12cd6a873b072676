// Process snapshots (CreateToolhelp32Snapshot and Process32FirstW/NextW) from /proc.
#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/proc_fs.h"
#include "platform/win32/process.h"
#include "platform/win32/text.h"

namespace win32 {
namespace {

// Holds the entries gathered when the snapshot was created. m_next is the cursor that
// Process32NextW advances and Process32FirstW resets to 0.
class CProcessSnapshot : public CKernelObject {
 public:
  std::vector<PROCESSENTRY32W> m_entries;
  size_t m_next = 0;
};

PROCESSENTRY32W EntryFor(pid_t pid, const ProcStat& stat) {
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  entry.th32ProcessID = static_cast<DWORD>(pid);
  entry.th32ParentProcessID = static_cast<DWORD>(stat.parent);
  entry.cntThreads = stat.threads;
  // Every entry reports this same base priority.
  entry.pcPriClassBase = 8;
  // The image file name without its folder, as Windows lists it; a process whose image
  // cannot be read is listed under the kernel's short name.
  int error = 0;
  std::string image = ImagePathOfPid(pid, error);
  // With no '/' in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole string is
  // kept.
  std::string name = image.empty() ? stat.command : image.substr(image.rfind('/') + 1);
  std::wstring wide = Utf8ToWide(name);
  // At most MAX_PATH - 1 units are copied, so the terminator always fits.
  size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
  wmemcpy(entry.szExeFile, wide.data(), n);
  entry.szExeFile[n] = L'\0';
  return entry;
}

BOOL CopyEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first) {
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  // The reference taken here is released on every path below, after the entry has been copied out.
  CKernelObject* ref = ReferenceFromHandle(snapshot);
  if (!ref) return FALSE;
  auto* list = dynamic_cast<CProcessSnapshot*>(ref);
  BOOL result = FALSE;
  if (!list) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else {
    // First restarts the cursor. A Next call past the last entry fails with ERROR_NO_MORE_FILES
    // and keeps failing until First is called again.
    if (first) list->m_next = 0;
    if (list->m_next < list->m_entries.size()) {
      *entry = list->m_entries[list->m_next++];
      result = TRUE;
    } else {
      SetLastError(ERROR_NO_MORE_FILES);
    }
  }
  ref->Release();
  return result;
}

}  // namespace
}  // namespace win32

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  using namespace win32;
  if (!(flags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  DIR* proc = opendir("/proc");
  if (!proc) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto* snapshot = new CProcessSnapshot;
  while (dirent* e = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    // Only all-digit names are process folders; entries such as "self" or "." are skipped.
    if (!end || *end != '\0' || pid <= 0) continue;
    ProcStat stat;
    if (!ReadProcStat(static_cast<pid_t>(pid), stat)) continue;  // ended meanwhile
    snapshot->m_entries.push_back(EntryFor(static_cast<pid_t>(pid), stat));
  }
  closedir(proc);
  // Success is reported even when some processes were skipped along the way.
  SetLastError(ERROR_SUCCESS);
  return MakeHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return win32::CopyEntry(snapshot, entry, true); }

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return win32::CopyEntry(snapshot, entry, false); }
