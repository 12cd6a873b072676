/*
 * Finds client processes by walking a Toolhelp process snapshot and comparing each process's image
 * path with the wanted path through SamePathNoCase. It ends processes only through EndOwnProcess,
 * which first checks that the process belongs to the current user. WalkProcesses owns the snapshot
 * handle and stops as soon as the visitor returns false. IsProcessRunning therefore stops at its
 * first match, while the kill functions visit every entry. Every handle opened here is closed
 * before its function returns.
 */
#include "ClientProcess.h"

#include <vector>

#include "FileSystemUtil.h"
#include "platform/win32/process_owner.h"

namespace {

// Visits every process of a snapshot; a snapshot that cannot be taken visits nothing.
template <typename Visit>
void WalkProcesses(Visit visit) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) return;
  PROCESSENTRY32W entry{};
  // Process32FirstW requires dwSize to be set before the first call; without it the loop would
  // visit nothing.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (!visit(entry)) break;
  }
  CloseHandle(snapshot);
}

bool EndOwnProcess(DWORD processId) {
  // Running with raised rights must not let an installation's paths reach another user.
  if (!win32::IsProcessOfCurrentUser(processId)) return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process) return false;
  BOOL ended = TerminateProcess(process, 0);
  CloseHandle(process);
  return ended != FALSE;
}

}  // namespace

std::wstring GetProcessImagePath(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return std::wstring();
  WCHAR name[MAX_PATH] = {};
  // GetModuleFileNameExW truncates at MAX_PATH characters; a length of 0 marks failure and yields
  // empty text, which every caller here treats as no match.
  DWORD length = GetModuleFileNameExW(process, nullptr, name, MAX_PATH);
  CloseHandle(process);
  return length == 0 ? std::wstring() : std::wstring(name);
}

bool IsProcessRunning(const std::wstring& imagePath) {
  bool found = false;
  WalkProcesses([&](const PROCESSENTRY32W& entry) {
    std::wstring image = GetProcessImagePath(entry.th32ProcessID);
    found = !image.empty() && SamePathNoCase(image, imagePath);
    // found is reassigned for every entry, so returning false at the first match is what keeps it
    // true; walking on would overwrite it with a later miss.
    return !found;
  });
  return found;
}

void KillProcessByPath(const std::wstring& imagePath) {
  const DWORD self = GetCurrentProcessId();
  WalkProcesses([&](const PROCESSENTRY32W& entry) {
    // Skipping its own id keeps the updater from ending itself when it runs from the image path
    // being killed.
    if (entry.th32ProcessID == self) return true;
    std::wstring image = GetProcessImagePath(entry.th32ProcessID);
    if (!image.empty() && SamePathNoCase(image, imagePath)) EndOwnProcess(entry.th32ProcessID);
    return true;
  });
}

void KillChildProcesses(DWORD parentId, const std::wstring& exeName) {
  if (parentId == 0 || exeName.empty()) return;
  const std::wstring suffix = L"\\" + exeName;
  const DWORD self = GetCurrentProcessId();
  WalkProcesses([&](const PROCESSENTRY32W& entry) {
    if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == self) return true;
    std::wstring image = GetProcessImagePath(entry.th32ProcessID);
    if (image.empty()) return true;
    // The suffix carries the backslash, so exeName client.exe matches C:\App\client.exe but not
    // C:\App\myclient.exe.
    bool named = SamePathNoCase(image, exeName) ||
                 (image.size() >= suffix.size() && SamePathNoCase(image.substr(image.size() - suffix.size()), suffix));
    if (named) EndOwnProcess(entry.th32ProcessID);
    return true;
  });
}

bool EndProcessById(int processId) {
  if (processId <= 0) return false;
  return EndOwnProcess(static_cast<DWORD>(processId));
}

bool IsProcessAlive(int processId) {
  if (processId <= 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(processId));
  if (!process) return false;
  DWORD code = 0;
  BOOL read = GetExitCodeProcess(process, &code);
  CloseHandle(process);
  // An exit code that cannot be read counts as not alive.
  return read && code == STILL_ACTIVE;
}

bool StartProgram(const std::wstring& path, const std::wstring& arguments) {
  // The program goes as the application name; the command line repeats it quoted so that
  // the program sees its usual first argument and the arguments after it unchanged.
  std::wstring commandLine = L"\"" + path + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  // CreateProcessW may write into its command line, so it gets a writable, null-terminated copy
  // rather than the string's own buffer.
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(path.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  // The child keeps running after both handles are closed; the caller gets nothing to wait on.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}
