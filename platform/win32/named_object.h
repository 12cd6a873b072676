// Named kernel objects shared between processes of the user: a lock file per object in the
// runtime folder. An object "exists" while some live process holds a read lock on byte 0 of
// its file through an open-file-description lock; a process that ends or is killed drops
// its locks, so a dead holder never keeps a name alive, and the files are opened
// close-on-exec so a child started later does not hold them either. The files themselves
// stay on disk harmlessly: existence is the lock state, not the file.
#pragma once

#include <functional>
#include <string>

namespace win32 {

// Creates the object or joins the existing one. Returns a descriptor that holds the
// existence lock, or -1 with the last error set. `created` tells which happened;
// `initialise` runs only for the creator, before any other process can join (for example
// to take initial ownership or to reset a mapping's contents); when it fails, nothing is
// created.
int CreateNamedObjectFile(const char* kind, const std::wstring& name, const std::function<bool(int fd)>& initialise,
                          bool& created);

// Joins an existing object; -1 with ERROR_FILE_NOT_FOUND when no live process holds it.
int OpenNamedObjectFile(const char* kind, const std::wstring& name);

// Open-file-description byte locks (byte 0: existence, byte 1: mutex ownership).
bool TryLockByte(int fd, short type, off_t byte);
bool WaitLockByte(int fd, short type, off_t byte);
void UnlockByte(int fd, off_t byte);

}  // namespace win32
