/*
 * Compares the owner of the process's /proc entry with the effective user; a failed lookup answers
 * false.
 */
#include "platform/win32/process_owner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace win32 {

bool IsProcessOfCurrentUser(DWORD processId) {
  if (processId == 0 || processId > static_cast<DWORD>(INT_MAX)) return false;
  struct stat st;
  if (stat(("/proc/" + std::to_string(processId)).c_str(), &st) != 0) return false;
  return st.st_uid == geteuid();
}

}  // namespace win32
