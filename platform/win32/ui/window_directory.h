// The user's window directory in the runtime folder ("windows/"): one record file per
// process listing its windows (handle, thread, parent, class, title, the messages it takes
// from other processes), a lock file the process holds for its whole life, and its message
// socket. A process whose lock is free has died: readers delete its files, so its windows
// are forgotten. Handles come from one counter file shared by all the user's processes, which
// makes them unique below 2^31.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32::ui {

struct CWindowRecord {
  HWND hwnd = nullptr;
  pid_t pid = 0;
  pid_t tid = 0;
  HWND parent = nullptr;
  std::wstring className;
  std::wstring title;
  std::set<UINT> accepted;    // the messages it takes from other processes
  bool listsAccepted = true;  // false for a record written without that list

  bool Accepts(UINT message) const { return !listsAccepted || accepted.count(message) > 0; }
};

class CWindowDirectory {
 public:
  static CWindowDirectory& Instance();

  // False when no private runtime folder exists: windows then work inside the process only.
  bool Available() const { return !m_folder.empty(); }

  HWND AllocateHandle();
  // Replaces this process's record file with `own` (written whole, then renamed in place).
  void Publish(const std::vector<CWindowRecord>& own);
  // The windows of the other live processes of the user.
  std::vector<CWindowRecord> OtherProcessesWindows();
  bool FindOther(HWND hwnd, CWindowRecord& out);

  std::string SocketPath(pid_t pid) const;

 private:
  CWindowDirectory();
  std::string FilePath(pid_t pid, const char* kind) const;
  bool HoldOwnLock();
  void RemoveStaleFilesOf(pid_t pid);
  bool IsOwnerAlive(pid_t pid);
  std::vector<CWindowRecord> ReadRecords(pid_t pid);

  std::string m_folder;
  int m_lockFd = -1;
  std::mutex m_mutex;
  uint32_t m_nextHandle = 0;
  uint32_t m_handlesLeft = 0;
};

}  // namespace win32::ui
