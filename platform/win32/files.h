// Files with Windows calls and Windows results: file HANDLEs (kernel objects, closed with
// CloseHandle), copies, moves, folders, attributes and folder listings with wildcards.
// Paths go through win32::ToNativePath ("\" or "/", names found without case). The
// read-only attribute is the file's write permission, and is honoured as Windows honours
// it (a read-only file cannot be written or deleted), also for root. The image of a running
// program can be renamed but not deleted or overwritten, and a folder in which a process
// holds a file open (or runs, or has its current folder) cannot be renamed, as on Windows.
#pragma once

#include <cstdio>

#include "platform/win32/handle.h"
#include "platform/win32/strings.h"
#include "platform/win32/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#ifndef FILE_ATTRIBUTE_DIRECTORY
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#endif
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define IO_REPARSE_TAG_SYMLINK 0xA000000Cu
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_FILE_SIZE (static_cast<DWORD>(0xFFFFFFFF))
#define INVALID_SET_FILE_POINTER (static_cast<DWORD>(-1))

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
typedef LONG* PLONG;

// Only the byte-range locks read it here (the offset of the range); overlapped I/O is not
// supported.
typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001u
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002u

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// Sharing modes are accepted but not enforced between openers (POSIX has no mandatory
// sharing); every other argument behaves as on Windows. Overlapped I/O is not supported:
// a non-null OVERLAPPED is refused with ERROR_INVALID_PARAMETER.
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
BOOL FlushFileBuffers(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod);
BOOL SetEndOfFile(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);

// Byte-range locks of a handle (offset in the OVERLAPPED, which must be given): shared locks
// of several handles overlap, an exclusive one excludes every other handle's lock, also in
// the same process; without LOCKFILE_FAIL_IMMEDIATELY the call waits for the range, with it
// the call fails at once with ERROR_LOCK_VIOLATION. A range beyond the largest offset reaches
// to the end of every file ("offset 0, length 0xFFFFFFFF:0xFFFFFFFF" locks the whole file).
// Closing the handle drops its locks. They are open-file-description locks (F_OFD_SETLK),
// the same the private-profile writer takes on the whole file while it replaces it, so a
// shared lock held here and an INI write exclude each other. The locks bind only those who
// lock (reads and writes are not refused), and never call an INI write on a file while
// holding a lock on it: the writer would wait on that lock for good. An exclusive lock needs
// a handle opened for writing (ERROR_ACCESS_DENIED otherwise).
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped);
// Releases exactly a range this handle locked (ERROR_NOT_LOCKED otherwise).
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped);

// A symbolic link to a file is deleted itself, never its target; a link to a folder is
// removed with RemoveDirectoryW (ERROR_ACCESS_DENIED here).
BOOL DeleteFileW(LPCWSTR fileName);
// Copies content, permissions (executable bits survive) and the last-write time. The copy
// appears under the target name only when complete.
BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);
// Fails with ERROR_ALREADY_EXISTS when the target exists, as on Windows; files move across
// volumes by copying.
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);
// MOVEFILE_REPLACE_EXISTING replaces a file atomically; MOVEFILE_WRITE_THROUGH returns only
// after the moved file and the folder entries are on disk.
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
// A second name of an existing file on the same volume (ERROR_ALREADY_EXISTS when the new
// name is taken, ERROR_NOT_SAME_DEVICE across volumes).
BOOL CreateHardLinkW(LPCWSTR newName, LPCWSTR existing, LPSECURITY_ATTRIBUTES security);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
// Only an empty folder (ERROR_DIR_NOT_EMPTY otherwise). A symbolic link to a folder is
// removed itself, its target left as it is; a link to a file is no folder (ERROR_DIRECTORY).
BOOL RemoveDirectoryW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_ARCHIVE for files, plus
// FILE_ATTRIBUTE_READONLY when the file has no write permission.
DWORD GetFileAttributesW(LPCWSTR fileName);
// Only FILE_ATTRIBUTE_READONLY has an effect (on files): it removes or restores writing.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);

// Wildcards "*" and "?" in the last component, matched without case; "." and ".." are
// listed as Windows lists them. The listing is taken when FindFirstFileW runs. A symbolic
// link is listed as itself: FILE_ATTRIBUTE_REPARSE_POINT (dwReserved0 IO_REPARSE_TAG_SYMLINK)
// with FILE_ATTRIBUTE_DIRECTORY when it points at a folder.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// The CRT's fopen with a wide name; mode may carry ",ccs=UTF-8" (ignored: files are bytes).
errno_t _wfopen_s(FILE** file, const wchar_t* fileName, const wchar_t* mode);
FILE* _wfopen(const wchar_t* fileName, const wchar_t* mode);
// The same with a UTF-8 name. Both set the Windows last error when the open fails.
errno_t fopen_s(FILE** file, const char* fileName, const char* mode);

namespace win32 {
// FILETIME (100 ns since 1601) from a POSIX time and back.
FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds);
int64_t UnixSecondsFromFileTime(const FILETIME& time);
}  // namespace win32
