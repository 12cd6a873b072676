#include "platform/win32/named_object.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/errors.h"
#include "platform/win32/runtime_dir.h"

namespace win32 {
namespace {

bool LockByte(int fd, short type, off_t byte, int command) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  while (fcntl(fd, command, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// True when a descriptor other than `fd` holds any lock on byte 0.
bool OthersHoldByte0(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return true;  // cannot tell: do not claim it is gone
  return probe.l_type != F_UNLCK;
}

std::string ObjectPath(const char* kind, const std::wstring& name) {
  std::string folder = RuntimeDirectory();
  if (folder.empty()) return std::string();
  return folder + "/" + RuntimeObjectFileName(kind, name);
}

int OpenFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

bool TryLockByte(int fd, short type, off_t byte) { return LockByte(fd, type, byte, F_OFD_SETLK); }
bool WaitLockByte(int fd, short type, off_t byte) { return LockByte(fd, type, byte, F_OFD_SETLKW); }
void UnlockByte(int fd, off_t byte) { LockByte(fd, F_UNLCK, byte, F_OFD_SETLK); }

int CreateNamedObjectFile(const char* kind, const std::wstring& name, const std::function<bool(int fd)>& initialise,
                          bool& created) {
  created = false;
  std::string path = ObjectPath(kind, name);
  if (path.empty()) return -1;
  int fd = OpenFile(path, O_CREAT);
  if (fd < 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return -1;
  }
  // An exclusive lock on byte 0 succeeds only when nobody holds the object: we create it.
  // Then the lock is downgraded to a shared one; a joiner's blocking shared lock waits out
  // a creator that is still initialising.
  if (TryLockByte(fd, F_WRLCK, 0)) {
    created = true;
    if (initialise && !initialise(fd)) {
      DWORD error = GetLastError();
      close(fd);
      SetLastError(error);
      return -1;
    }
  }
  if (!WaitLockByte(fd, F_RDLCK, 0)) {
    SetLastError(Win32ErrorFromErrno(errno));
    close(fd);
    return -1;
  }
  return fd;
}

int OpenNamedObjectFile(const char* kind, const std::wstring& name) {
  std::string path = ObjectPath(kind, name);
  if (path.empty()) return -1;
  int fd = OpenFile(path, 0);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32ErrorFromErrno(errno));
    return -1;
  }
  // Probe first, so that opening a name nobody holds leaves no trace; then join, and check
  // again in case the last holder went away in between.
  if (OthersHoldByte0(fd) && WaitLockByte(fd, F_RDLCK, 0) && OthersHoldByte0(fd)) return fd;
  close(fd);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return -1;
}

}  // namespace win32
