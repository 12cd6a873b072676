/*
 * Emulates the Windows process calls on Linux with posix_spawn and pidfds, so each handle follows
 * one process even after its id is reused. A process handle, and the thread handle of a process
 * started here, share one CProcessState. That state owns the pidfd, remembers the code given to
 * TerminateProcess, and reaps a child started here once the last reference to it goes.
 * CreateProcessW resolves the program, converts the arguments and environment to UTF-8, maps the
 * standard handles to descriptors, spawns the child and wraps its pidfd. OpenProcess wraps a pidfd
 * for an existing id and takes no reaping duty. Calls that take a handle hold its object through
 * CProcessRef for the length of the call and check the rights stored with the handle.
 */
#include "platform/win32/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/command_line.h"
#include "platform/win32/errors.h"
#include "platform/win32/file_info.h"
#include "platform/win32/paths.h"
#include "platform/win32/proc_fs.h"
#include "platform/win32/text.h"

// The child's environment when the caller passes no block.
extern char** environ;

namespace win32 {
namespace {

// Called through syscall: glibc's declarations of these lack C linkage for C++.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
// Signals through the pidfd reach only the process it was opened on, never a later process that
// got the same id.
int PidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// A pseudo-handle that is not in the handle table. Each call below that accepts it compares
// against it before looking the handle up.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// What a process handle and the thread handle of a started process share.
class CProcessState {
 public:
  // `startedHere` chooses, on destruction, between reaping the child and only closing the pidfd.
  CProcessState(pid_t pid, int pidfd, bool startedHere) : m_pid(pid), m_pidfd(pidfd), m_startedHere(startedHere) {}
  ~CProcessState() { ReapOrHandOver(); }

  pid_t Pid() const { return m_pid; }
  int PidFd() const { return m_pidfd; }

  // A pidfd polls readable once its process has ended. A timeout of 0 makes this a check that
  // never blocks.
  bool HasEnded() const {
    pollfd p{m_pidfd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  }

  DWORD Wait(DWORD milliseconds) const {
    for (;;) {
      // poll takes an int, so INFINITE becomes -1 (block) and larger values are clamped, e.g.
      // 0xFFFFFFF0 becomes INT_MAX. After EINTR the loop starts the whole timeout again.
      int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, INT_MAX));
      pollfd p{m_pidfd, POLLIN, 0};
      int n = poll(&p, 1, timeout);
      if (n == 1) return WAIT_OBJECT_0;
      if (n == 0) return WAIT_TIMEOUT;
      if (errno != EINTR) {
        SetLastError(Win32ErrorFromErrno(errno));
        return WAIT_FAILED;
      }
    }
  }

  // Only the first code is kept, so a second TerminateProcess does not replace the code that
  // ExitCode reports. The lock pairs this with the reads in ExitCode.
  void NoteTerminated(UINT code) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_terminated) {
      m_terminated = true;
      m_terminateCode = code;
    }
  }

  DWORD ExitCode() {
    // A child's status is read without reaping it (WNOWAIT), so the code stays readable
    // for as long as a handle is open; the process is reaped when the last handle closes.
    siginfo_t info{};
    if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_pidfd), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      // With WNOHANG, si_pid stays 0 while the child is still running.
      if (info.si_pid == 0) return STILL_ACTIVE;
      std::lock_guard<std::mutex> lock(m_lock);
      if (info.si_code == CLD_EXITED) return static_cast<DWORD>(info.si_status);
      // A death by signal reports the noted terminate code when there is one, else 128 plus the
      // signal, e.g. SIGTERM (15) gives 143.
      return m_terminated ? m_terminateCode : static_cast<DWORD>(128 + info.si_status);
    }
    // waitid fails for a process that is not our child (one from OpenProcess), so only the pidfd
    // tells whether it ended. Its status is unknown, and 0 stands in unless a terminate code was
    // noted.
    if (!HasEnded()) return STILL_ACTIVE;
    std::lock_guard<std::mutex> lock(m_lock);
    return m_terminated ? m_terminateCode : 0;
  }

 private:
  // A child started here must not stay a zombie: reap it now when it has ended, else
  // leave a thread that reaps it when it ends.
  void ReapOrHandOver() {
    // A process opened by id is not ours to reap, so only the descriptor is closed.
    if (!m_startedHere) {
      close(m_pidfd);
      return;
    }
    siginfo_t info{};
    int fd = m_pidfd;
    // Without WNOWAIT this waitid reaps a child that has ended. When si_pid is 0 the child still
    // runs, and the detached thread takes over the descriptor because the state object is going
    // away.
    if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(fd), &info, WEXITED | WNOHANG) == 0 &&
        info.si_pid == 0) {
      std::thread([fd] {
        siginfo_t ended{};
        // Only EINTR restarts the wait. Any other failure ends the loop and the descriptor is
        // closed.
        while (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(fd), &ended, WEXITED) != 0 && errno == EINTR) {}
        close(fd);
      }).detach();
      return;
    }
    close(fd);
  }

  const pid_t m_pid;
  const int m_pidfd;
  const bool m_startedHere;
  // Guards m_terminated and m_terminateCode, which TerminateProcess and ExitCode may touch from
  // different threads.
  std::mutex m_lock;
  bool m_terminated = false;
  UINT m_terminateCode = 0;
};

class CProcessObject : public CKernelObject {
 public:
  // `access` is the set of rights granted when the handle was made and is fixed for its lifetime.
  CProcessObject(std::shared_ptr<CProcessState> state, DWORD access) : m_state(std::move(state)), m_access(access) {}
  DWORD Wait(DWORD milliseconds) override {
    if (!(m_access & SYNCHRONIZE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return WAIT_FAILED;
    }
    return m_state->Wait(milliseconds);
  }
  bool IsWaitable() const override { return true; }
  // Every requested bit must be granted, not just one.
  bool Allows(DWORD rights) const { return (m_access & rights) == rights; }
  CProcessState& State() { return *m_state; }

 private:
  std::shared_ptr<CProcessState> m_state;
  DWORD m_access;
};

// The main thread of a started process: signalled when the process ends.
class CThreadObject : public CKernelObject {
 public:
  // Unlike the process handle it checks no rights. Sharing the state keeps the pidfd open until
  // both handles are gone.
  explicit CThreadObject(std::shared_ptr<CProcessState> state) : m_state(std::move(state)) {}
  DWORD Wait(DWORD milliseconds) override { return m_state->Wait(milliseconds); }
  bool IsWaitable() const override { return true; }

 private:
  std::shared_ptr<CProcessState> m_state;
};

// Holds a reference on the process object behind a handle for the length of a call.
class CProcessRef {
 public:
  // An object of any other kind yields a false CProcessRef with ERROR_INVALID_HANDLE. The
  // reference taken here is released by the destructor either way.
  explicit CProcessRef(HANDLE handle) : m_ref(ReferenceFromHandle(handle)) {
    m_process = dynamic_cast<CProcessObject*>(m_ref);
    if (m_ref && !m_process) SetLastError(ERROR_INVALID_HANDLE);
  }
  ~CProcessRef() {
    if (m_ref) m_ref->Release();
  }
  CProcessRef(const CProcessRef&) = delete;
  CProcessRef& operator=(const CProcessRef&) = delete;
  CProcessObject* operator->() const { return m_process; }
  explicit operator bool() const { return m_process != nullptr; }
  // False with ERROR_ACCESS_DENIED when the handle lacks the rights.
  bool Allows(DWORD rights) const {
    if (m_process->Allows(rights)) return true;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }

 private:
  CKernelObject* m_ref;
  CProcessObject* m_process = nullptr;
};

// The image path of the process behind a handle, checked against the pidfd afterwards:
// when the process was still running after /proc was read, the id was still its own.
bool ImagePathOf(HANDLE handle, DWORD rightsNeeded, std::wstring& path) {
  std::string native;
  int error = 0;
  // The calling process needs no rights check and cannot have ended.
  if (handle == kCurrentProcess) {
    native = ImagePathOfPid(getpid(), error);
  } else {
    CProcessRef process(handle);
    if (!process || !process.Allows(rightsNeeded)) return false;
    // The check comes before reading /proc, so the /proc entry of a reused id is never read for an
    // ended process.
    if (process->State().HasEnded()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    native = ImagePathOfPid(process->State().Pid(), error);
    if (!native.empty() && process->State().HasEnded()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
  }
  if (native.empty()) {
    // EACCES or EPERM means another user's process. Any other errno, such as ENOENT after the
    // process ended, becomes ERROR_PARTIAL_COPY.
    SetLastError(error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_PARTIAL_COPY);
    return false;
  }
  path = FromNativePath(native);
  return true;
}

// Only checks for a regular file. Execute permission is tested later in CreateProcessW with
// access(X_OK), so a found file without it gives ERROR_ACCESS_DENIED rather than
// ERROR_FILE_NOT_FOUND.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FolderOfProgram() {
  int error = 0;
  std::string self = ImagePathOfPid(getpid(), error);
  size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

// The dot must come after the last separator. "dir.v1\tool" has none, so ".exe" is tried too.
bool HasExtension(const std::wstring& name) {
  size_t dot = name.rfind(L'.');
  size_t sep = name.find_last_of(L"\\/");
  return dot != std::wstring::npos && (sep == std::wstring::npos || dot > sep);
}

// The native path of the program to run, or "" when none is found.
std::string FindProgram(const std::wstring& program) {
  std::vector<std::wstring> names{program};
  if (!HasExtension(program)) names.push_back(program + L".exe");
  const bool hasFolder = program.find_first_of(L"\\/") != std::wstring::npos;
  std::vector<std::string> folders;
  if (!hasFolder) {
    folders.push_back(FolderOfProgram());
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd))) folders.emplace_back(cwd);
    if (const char* path = std::getenv("PATH")) {
      std::stringstream list(path);
      std::string folder;
      while (std::getline(list, folder, ':'))
        if (!folder.empty()) folders.push_back(folder);
    }
  }
  for (const auto& name : names) {
    // A name with a separator is not searched for: it is used as given, relative to the current
    // folder when not absolute.
    if (hasFolder) {
      std::string native = ToNativePath(name);
      if (IsExecutableFile(native)) return native;
      continue;
    }
    for (const auto& folder : folders) {
      // Going through ToNativePath makes the name match case-insensitively inside each folder.
      std::string native = ToNativePath(folder + "/" + WideToUtf8(name));
      if (IsExecutableFile(native)) return native;
    }
  }
  return std::string();
}

// A Windows environment block: NAME=value strings, each ended by a terminator, the block
// by an empty string.
template <class Char>
std::vector<std::string> EnvironmentFromBlock(const Char* block) {
  std::vector<std::string> out;
  // Each step skips the entry and its terminator. The empty string that ends the block stops the
  // loop, and an empty block gives no variables.
  while (*block) {
    std::basic_string<Char> entry(block);
    block += entry.size() + 1;
    if constexpr (sizeof(Char) == 1) out.push_back(entry);
    else out.push_back(WideToUtf8(entry));
  }
  return out;
}

// The pointers point into `strings`, which must outlive them and must not be resized. The list
// ends with a null entry, as argv and envp need.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

class CSpawnSetup {
 public:
  CSpawnSetup() {
    posix_spawn_file_actions_init(&m_actions);
    posix_spawnattr_init(&m_attr);
  }
  ~CSpawnSetup() {
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attr);
  }
  CSpawnSetup(const CSpawnSetup&) = delete;
  CSpawnSetup& operator=(const CSpawnSetup&) = delete;

  // The child starts with default signal handling, nothing blocked, and no descriptor of
  // ours but the standard three, whatever this process has open without close-on-exec.
  // `standard` (input, output, error; -1 keeps ours) replaces them.
  void Prepare(const std::string& folder, const int (&standard)[3]) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&m_attr, &none);
    posix_spawnattr_setsigdefault(&m_attr, &all);
    posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    for (int n = 0; n < 3; ++n)
      if (standard[n] >= 0) posix_spawn_file_actions_adddup2(&m_actions, standard[n], n);
    // File actions run in the order added, so the dup2 steps copy a given descriptor of 3 or more
    // onto 0 to 2 before everything from 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&m_actions, folder.c_str());
  }
  int Spawn(pid_t& pid, const std::string& program, char* const* argv, char* const* envp) {
    return posix_spawn(&pid, program.c_str(), &m_actions, &m_attr, argv, envp);
  }

 private:
  posix_spawn_file_actions_t m_actions;
  posix_spawnattr_t m_attr;
};

bool ProgramAndArguments(LPCWSTR applicationName, LPCWSTR commandLine, std::wstring& program,
                         std::vector<std::wstring>& args) {
  // With an application name, the command line supplies the whole argv, its first token included.
  // Without a command line, argv is just the program.
  if (applicationName && *applicationName) {
    program = applicationName;
    args = (commandLine && *commandLine) ? SplitCommandLine(commandLine) : std::vector<std::wstring>{program};
    return true;
  }
  if (!commandLine || !*commandLine) return false;
  args = SplitCommandLine(commandLine);
  program = args[0];
  return !program.empty();
}

}  // namespace
}  // namespace win32

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
  using namespace win32;
  // A child is always started running and undebugged, so these flags cannot be honoured.
  if (creationFlags & (CREATE_SUSPENDED | DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::wstring program;
  std::vector<std::wstring> args;
  if (!ProgramAndArguments(applicationName, commandLine, program, args)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string native = FindProgram(program);
  if (native.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (access(native.c_str(), X_OK) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::string folder;
  // The folder is checked here so that a bad one reports ERROR_DIRECTORY, not a spawn error.
  if (currentDirectory && *currentDirectory) {
    folder = ToNativePath(std::wstring_view(currentDirectory));
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }

  std::vector<std::string> argStrings;
  for (const auto& a : args) argStrings.push_back(WideToUtf8(a));
  std::vector<char*> argv = PointersTo(argStrings);
  std::vector<std::string> envStrings;
  std::vector<char*> envp;
  if (environment) {
    envStrings = (creationFlags & CREATE_UNICODE_ENVIRONMENT)
                     ? EnvironmentFromBlock(static_cast<const wchar_t*>(environment))
                     : EnvironmentFromBlock(static_cast<const char*>(environment));
    envp = PointersTo(envStrings);
  }

  int standard[3] = {-1, -1, -1};
  // Without STARTF_USESTDHANDLES, or for a null or invalid handle, the child gets our own
  // descriptor.
  if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
    const HANDLE given[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
    for (int n = 0; n < 3; ++n) {
      if (!given[n] || given[n] == INVALID_HANDLE_VALUE) continue;
      standard[n] = FileDescriptorOf(given[n]);
      if (standard[n] < 0) return FALSE;  // ERROR_INVALID_HANDLE
    }
  }
  CSpawnSetup setup;
  setup.Prepare(folder, standard);
  pid_t pid = 0;
  int rc = setup.Spawn(pid, native, argv.data(), environment ? envp.data() : environ);
  if (rc != 0) {
    // posix_spawn returns the error itself instead of setting errno.
    SetLastError(rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : Win32ErrorFromErrno(rc));
    return FALSE;
  }
  // The child cannot be reaped by anyone but us, so its id is still its own here.
  int pidfd = PidfdOpen(pid);
  if (pidfd < 0) {
    int error = errno;
    // Without a pidfd the child cannot be tracked, so it is killed and reaped here rather than
    // left running or as a zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    SetLastError(Win32ErrorFromErrno(error));
    return FALSE;
  }
  auto state = std::make_shared<CProcessState>(pid, pidfd, true);
  // The creator gets every right on the new process, as on Windows.
  HANDLE process = MakeHandle(new CProcessObject(state, PROCESS_ALL_ACCESS));
  HANDLE thread = MakeHandle(new CThreadObject(state));
  if (processInformation) {
    processInformation->hProcess = process;
    processInformation->hThread = thread;
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    // On Linux the main thread's id equals the process id.
    processInformation->dwThreadId = static_cast<DWORD>(pid);
  } else {
    // Without a place to return the handles, both are closed and the child keeps running.
    CloseHandle(process);
    CloseHandle(thread);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
  using namespace win32;
  // Ids 0 and below (as the system sees them) name process groups or every process when
  // signalled; they never name one process.
  if (processId == 0 || processId > static_cast<DWORD>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const pid_t pid = static_cast<pid_t>(processId);
  int pidfd = PidfdOpen(pid);
  if (pidfd < 0) {
    // A failed pidfd_open means no such process, which Windows reports as an invalid parameter.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const DWORD harmless = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;
  struct stat st;
  // A caller that is not root and asks for more than waiting or limited queries must be the owner
  // of the process's /proc entry.
  if (geteuid() != 0 && (desiredAccess & ~harmless) != 0 &&
      (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0 || st.st_uid != geteuid())) {
    close(pidfd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto state = std::make_shared<CProcessState>(pid, pidfd, false);
  // An ended process that is not yet reaped still has a pidfd but is rejected. Dropping `state` at
  // return closes the pidfd.
  if (state->HasEnded()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return MakeHandle(new CProcessObject(state, desiredAccess));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  using namespace win32;
  // _exit skips atexit handlers and stdio flushing and never returns.
  if (process == kCurrentProcess) _exit(static_cast<int>(exitCode));
  CProcessRef ref(process);
  if (!ref || !ref.Allows(PROCESS_TERMINATE)) return FALSE;
  // An ended process that is not yet reaped would still take the signal.
  if (ref->State().HasEnded()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The code is noted before the signal is sent, so an ExitCode call after the death sees it
  // rather than 128+9.
  ref->State().NoteTerminated(exitCode);
  if (PidfdSendSignal(ref->State().PidFd(), SIGKILL) != 0) {
    // ESRCH means the process is already gone, which is reported as on Windows for an ended
    // process.
    SetLastError(errno == ESRCH ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  using namespace win32;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process == kCurrentProcess) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  CProcessRef ref(process);
  if (!ref) return FALSE;
  // Either query right is enough. The first check sets no error; the second sets
  // ERROR_ACCESS_DENIED when both rights are missing.
  if (!ref->Allows(PROCESS_QUERY_INFORMATION) && !ref.Allows(PROCESS_QUERY_LIMITED_INFORMATION)) return FALSE;
  *exitCode = ref->State().ExitCode();
  return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE GetCurrentProcess() { return win32::kCurrentProcess; }

DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size) {
  if (module) {
    // Only the main image is known here.
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wstring path;
  if (!win32::ImagePathOf(process, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, path)) return 0;
  // A path that does not fit is cut to size-1 characters and still terminated. E.g. with size 5
  // and a 10-character path, 4 characters are copied, 4 is returned and ERROR_INSUFFICIENT_BUFFER
  // is set.
  size_t copied = std::min<size_t>(path.size(), size - 1);
  wmemcpy(fileName, path.data(), copied);
  fileName[copied] = L'\0';
  SetLastError(copied < path.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
  return static_cast<DWORD>(copied);
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR exeName, LPDWORD size) {
  if (!exeName || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring path;
  // The limited right is tried first. Only when it is denied is the full query right tried; other
  // failures return at once.
  if (!win32::ImagePathOf(process, PROCESS_QUERY_LIMITED_INFORMATION, path) &&
      !(GetLastError() == ERROR_ACCESS_DENIED && win32::ImagePathOf(process, PROCESS_QUERY_INFORMATION, path)))
    return FALSE;
  // The buffer needs room for the terminator too. On this failure *size is left unchanged.
  if (path.size() + 1 > *size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  wmemcpy(exeName, path.data(), path.size());
  exeName[path.size()] = L'\0';
  *size = static_cast<DWORD>(path.size());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
