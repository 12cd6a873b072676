// More of the file API: attributes and sizes without opening, free space, volumes, the final
// path behind a handle, anonymous pipes, the CRT's 64-bit file calls, and the one thing
// Windows has no call for: the permission bits that decide whether a program runs here.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/win32/types.h"

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

// The head of WIN32_FIND_DATAW: attributes, creation, last access and last write, size.
typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
  DWORD nFileSizeHigh, nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

#define FILE_NAME_NORMALIZED 0x0u
#define VOLUME_NAME_DOS 0x0u
#define HANDLE_FLAG_INHERIT 0x00000001u

// The attributes (as GetFileAttributesW gives them), times and size of a file or folder.
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information);
// Free and total bytes of the volume holding `directory`, which must exist (any of the three
// results may be null). The bytes free to the caller leave out what only root may use.
BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFreeBytes);
// The root of the volume holding the path, with a separator at its end ("C:\" on Windows, the
// mount point here: "/" or "/data/"). A path that does not exist yet lies on its nearest
// existing folder's volume. The result is cut at `length` characters with the terminator.
BOOL GetVolumePathNameW(LPCWSTR fileName, LPWSTR volumePath, DWORD length);
// A volume opens with CreateFileW as "\\.\" followed by its root without the separator at its
// end ("\\.\C:"); FlushFileBuffers on it writes out everything the volume has in its caches.
// The name of the file a handle has open, links resolved (Windows adds "\\?\" before it). The
// length without the terminator, or the size needed, terminator included, when the buffer is
// too small; 0 on failure.
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD length, DWORD flags);
// Sets the times given (a null time is left as it is); needs FILE_WRITE_ATTRIBUTES or write access.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
// An anonymous pipe: ReadFile on `read` returns what was written, and ends (0 bytes) once every
// handle of the writing end is closed. The child of CreateProcessW gets the handles of
// STARTF_USESTDHANDLES as its standard input, output and error.
BOOL CreatePipe(LPHANDLE read, LPHANDLE write, LPSECURITY_ATTRIBUTES attributes, DWORD size);
// Handles are never inherited here but through STARTF_USESTDHANDLES; HANDLE_FLAG_INHERIT is
// accepted and has no other effect.
BOOL SetHandleInformation(HANDLE object, DWORD mask, DWORD flags);

// The CRT's 64-bit positions and sizes of files.
int _fileno(FILE* stream);
int _fseeki64(FILE* stream, long long offset, int origin);
long long _ftelli64(FILE* stream);
long long _filelengthi64(int fd);
// Sets the length of an open file (cut or extended with zeros); 0 or an errno value.
errno_t _chsize_s(int fd, long long size);

namespace win32 {

// The POSIX permission bits of a file or folder (0755 and the like): whether a program may
// run is decided by them here, where Windows looks at the file name. Windows has no call for
// them; on Windows these would answer TRUE and change nothing.
BOOL GetPermissionBits(LPCWSTR fileName, DWORD* bits);
BOOL SetPermissionBits(LPCWSTR fileName, DWORD bits);

// The descriptor behind a file or pipe HANDLE, -1 (ERROR_INVALID_HANDLE) for anything else.
int FileDescriptorOf(HANDLE file);
// A file HANDLE owning `fd` (closed with the handle).
HANDLE MakeFileHandle(int fd, const std::string& nativePath);

}  // namespace win32
