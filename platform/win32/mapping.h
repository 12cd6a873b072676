// File mappings backed by memory (INVALID_HANDLE_VALUE as the file) or by an open file. A
// named mapping is shared by every process of the user and lives, like a named mutex, while
// some live process holds a handle to it or a view of it (see named_object.h); a new one
// starts zero-filled. A mapping of a file shows the file's bytes, and writes through a view
// reach the file.
#pragma once

#include "platform/win32/handle.h"
#include "platform/win32/sync.h"
#include "platform/win32/types.h"

#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04

#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | 0x001F)

#define ERROR_MAPPED_ALIGNMENT 1132L

// Memory (INVALID_HANDLE_VALUE as the file): the size must not be 0; ERROR_ALREADY_EXISTS
// when the name existed: the existing mapping keeps its size and contents.
// A file handle: unnamed only; size 0 maps the file at its size (ERROR_FILE_INVALID for an
// empty file); PAGE_READWRITE needs a handle with read and write access (ERROR_ACCESS_DENIED)
// and makes a shorter file as long as the size asked. The mapping keeps the file open after
// its handle is closed.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);
// nullptr with ERROR_FILE_NOT_FOUND when no live process holds the name.
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// The offset must be a multiple of 64 KiB (ERROR_MAPPED_ALIGNMENT); 0 bytes maps to the
// end. A view keeps its mapping alive after the handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     SIZE_T numberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID baseAddress);
// Writes the pages of a view (0 bytes: to the end of the view) through to the mapping.
BOOL FlushViewOfFile(LPCVOID baseAddress, SIZE_T numberOfBytesToFlush);
