// Mutexes. A named mutex is shared by every process of the user (see named_object.h): it
// exists while any live process holds a handle to it, ownership passes between threads of
// any process, and a process that dies releases what it held. An unnamed mutex is local to
// the process. As on Windows, ownership belongs to a thread (not to its id, which the system
// reuses) and is recursive, and a mutex whose owning thread or process ended without
// releasing it goes to the next waiter with WAIT_ABANDONED: that waiter owns it.
#pragma once

#include "platform/win32/handle.h"
#include "platform/win32/types.h"

#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x0001)

// ERROR_ALREADY_EXISTS (with a valid handle) when the name existed; bInitialOwner is then
// ignored, as on Windows. An empty or null name makes an unnamed mutex.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// nullptr with ERROR_FILE_NOT_FOUND when no live process holds the name.
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

namespace win32 {

// For a crash handler, which may take no lock and allocate nothing. NamedMutexDescriptor,
// called beforehand, gives the descriptor by which this process holds a named mutex (-1 for
// an unnamed mutex or an invalid handle); it stays valid while the process has a handle to
// the mutex. DropNamedMutexHold, async-signal-safe, gives up the process's hold on the name
// (its existence and its ownership), as the process's end would: another process can then
// create the mutex. The handles stay open.
int NamedMutexDescriptor(HANDLE mutex);
void DropNamedMutexHold(int descriptor);

}  // namespace win32
