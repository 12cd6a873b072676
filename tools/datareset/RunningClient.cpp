#include "RunningClient.h"

#include <string>

#include "ClientConfig.h"

namespace {

// TerminateProcess only starts the ending; the checks that follow expect it done.
constexpr DWORD kEndWaitMilliseconds = 5000;

bool RunsImage(HANDLE process, const std::wstring& wanted) {
  WCHAR image[MAX_PATH] = {};
  if (GetModuleFileNameExW(process, nullptr, image, MAX_PATH) == 0) return false;
  return ResolvedPath(image) == wanted;
}

}  // namespace

bool IsClientRunning(HANDLE& instanceMutex) {
  std::wstring name = ReadInstanceMutexName();
  instanceMutex = CreateMutexW(nullptr, TRUE, name.c_str());
  if (instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS) return true;
  if (instanceMutex && !name.empty()) return false;
  std::wstring clientPath = ReadClientBinPath();
  return !clientPath.empty() && FindClientProcesses(clientPath, false);
}

bool FindClientProcesses(const std::wstring& clientPath, bool endThem) {
  const std::wstring wanted = ResolvedPath(clientPath);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  if (!Process32FirstW(snapshot, &entry)) {
    CloseHandle(snapshot);
    return false;
  }
  // The image is read and the process ended through one handle, so that an id freed and
  // given to another process in between is never ended in the client's place.
  const DWORD access = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | (endThem ? PROCESS_TERMINATE | SYNCHRONIZE : 0);
  bool found = false;
  do {
    if (wanted.empty()) break;
    HANDLE process = OpenProcess(access, FALSE, entry.th32ProcessID);
    if (!process) continue;
    if (RunsImage(process, wanted)) {
      found = true;
      if (endThem && TerminateProcess(process, 0)) WaitForSingleObject(process, kEndWaitMilliseconds);
    }
    CloseHandle(process);
    if (found && !endThem) break;
  } while (Process32NextW(snapshot, &entry));
  CloseHandle(snapshot);
  return found;
}
