#include "platform/win32/file_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win32/errors.h"

namespace win32 {
namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
}

bool LockExclusive(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  while (fcntl(fd, F_OFD_SETLKW, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Opens and locks the file that is at `path` now. A writer that waited on the lock may
// find the file replaced by its predecessor's rename; it then locks the new file instead.
int OpenLockedCurrent(const std::string& path, bool create, bool& created, DWORD& error) {
  for (;;) {
    created = false;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      if (!create) {
        error = ERROR_FILE_NOT_FOUND;
        return -1;
      }
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0 && errno == ENOENT) {
        error = ERROR_PATH_NOT_FOUND;
        return -1;
      }
      created = fd >= 0;
    }
    if (fd < 0) {
      error = Win32ErrorFromErrno(errno);
      return -1;
    }
    if (!LockExclusive(fd)) {
      error = Win32ErrorFromErrno(errno);
      close(fd);
      return -1;
    }
    struct stat held, current;
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
        held.st_ino == current.st_ino)
      return fd;
    close(fd);
  }
}

}  // namespace

void SyncFolderOf(const std::string& nativePath) {
  int dir = open(FolderOf(nativePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

DWORD ReplaceFileContents(const std::string& nativePath, const std::string& bytes, unsigned mode) {
  std::string folder = FolderOf(nativePath);
  std::string name = nativePath.substr(nativePath.rfind('/') == std::string::npos ? 0 : nativePath.rfind('/') + 1);
  std::string temp = folder + "/." + name + ".tmpXXXXXX";
  std::vector<char> templ(temp.begin(), temp.end());
  templ.push_back('\0');
  int fd = mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
  bool ok = fchmod(fd, mode & 07777) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(templ.data(), nativePath.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(templ.data());
    return Win32ErrorFromErrno(err);
  }
  SyncFolderOf(nativePath);
  return ERROR_SUCCESS;
}

DWORD UpdateFileLocked(const std::string& nativePath, bool create, const std::function<bool(std::string&)>& edit) {
  bool created = false;
  DWORD error = ERROR_SUCCESS;
  int fd = OpenLockedCurrent(nativePath, create, created, error);
  if (fd < 0) return error;
  struct stat st;
  std::string bytes;
  bool replaced = false;
  if (fstat(fd, &st) != 0 || !ReadAll(fd, bytes)) {
    error = Win32ErrorFromErrno(errno);
  } else if ((st.st_mode & 0222) == 0) {
    error = ERROR_ACCESS_DENIED;  // the read-only attribute, honoured even for root
  } else if (edit(bytes)) {
    error = ReplaceFileContents(nativePath, bytes, st.st_mode);
    replaced = error == ERROR_SUCCESS;
  }
  if (created && !replaced) unlink(nativePath.c_str());  // leave no empty file behind
  close(fd);  // releases the lock only after the rename is in place
  return error;
}

}  // namespace win32
