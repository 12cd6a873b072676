// Processes: start, open, end, wait for and list processes, with Windows semantics.
// A process HANDLE holds a pidfd, so a process id that the system has since given to
// another process never stands in for the process the handle was opened for, and no
// process id of 0 or below is ever signalled. Images and the process list come from /proc.
#pragma once

#include "platform/win32/handle.h"
#include "platform/win32/sync.h"
#include "platform/win32/types.h"

#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0xFFFF)

#define STILL_ACTIVE 259

#define DEBUG_PROCESS 0x00000001
#define DEBUG_ONLY_THIS_PROCESS 0x00000002
#define CREATE_SUSPENDED 0x00000004
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_NO_WINDOW 0x08000000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define TH32CS_SNAPPROCESS 0x00000002

#define PROCESS_NAME_NATIVE 0x00000001

#define ERROR_BAD_LENGTH 24L

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

typedef struct tagPROCESSENTRY32W {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  WCHAR szExeFile[MAX_PATH];
} PROCESSENTRY32W, *LPPROCESSENTRY32W;

// Starts a program, never through a shell. With an application name, that path is the
// program and the command line (or, when null, the name itself) becomes its arguments;
// without one, the first item of the command line is the program. The command line is
// split into arguments by Windows rules (quotes, backslashes before quotes). An unquoted
// program path with blanks is taken up to its first blank only: the program is never
// guessed from longer and longer prefixes. A program without a folder is looked for in
// the calling program's folder, the current folder and PATH; ".exe" is appended when the
// name as given is not found. Handles are never inherited (bInheritHandles is ignored):
// the child gets only the standard input, output and error: ours, or with
// STARTF_USESTDHANDLES the file or pipe handles given (a null one keeps ours). The caller's environment, or
// the block given (wide with CREATE_UNICODE_ENVIRONMENT), and lpCurrentDirectory apply.
// CREATE_SUSPENDED and debugging flags are refused with ERROR_NOT_SUPPORTED.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// nullptr with ERROR_INVALID_PARAMETER for id 0, an id beyond the system's range or an
// ended process; ERROR_ACCESS_DENIED for another user's process (unless running as root)
// when the rights asked go beyond SYNCHRONIZE and PROCESS_QUERY_LIMITED_INFORMATION.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// SIGKILL through the handle's pidfd; needs PROCESS_TERMINATE. An ended process gives
// ERROR_ACCESS_DENIED, as on Windows.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// STILL_ACTIVE while the process runs. A child of this process reports its exit status;
// a process ended by TerminateProcess from here reports the code given there; another
// process's exit status cannot be known on this system, and reads as 0.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetCurrentProcessId();
// The pseudo handle (HANDLE)-1, as on Windows.
HANDLE GetCurrentProcess();

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

// The image path of a process (module must be null): cut to size-1 characters and the
// terminator when longer, returning the characters copied. Needs
// PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);
// The image path; fails with ERROR_INSUFFICIENT_BUFFER when *size is too small. On
// success *size is the length without the terminator.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, LPDWORD size);
