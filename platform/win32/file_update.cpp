#include "platform/win32/file_update.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPrefix(const std::string& path) { return "." + NameOf(path) + ".tmp"; }

// Temporary files are made only under the lock, so one found while holding it was left
// by a writer that died before its rename.
void RemoveLeftoverTemps(const std::string& path) {
  std::string folder = FolderOf(path);
  std::string prefix = TempPrefix(path);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      unlink((folder + "/" + name).c_str());
  }
  closedir(dir);
}

void SyncFolder(const std::string& nativePath) {
  int dir = open(FolderOf(nativePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

// Writes `bytes` to a new file beside `nativePath`, forces it to disk and renames it over
// `nativePath`, then forces the folder entry to disk. Called under the file's lock.
DWORD WriteReplacement(const std::string& nativePath, const std::string& bytes, unsigned mode) {
  std::string temp = FolderOf(nativePath) + "/" + TempPrefix(nativePath) + "XXXXXX";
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
  SyncFolder(nativePath);
  return ERROR_SUCCESS;
}

}  // namespace

void SyncFolderOf(const std::string& nativePath) { SyncFolder(nativePath); }

namespace {

// `mode` 0 keeps the file's permissions.
DWORD UpdateLocked(const std::string& linkOrPath, bool create, unsigned mode,
                   const std::function<bool(std::string&)>& edit) {
  // A symbolic link stays a link: the file it points at is the one replaced.
  std::string nativePath = linkOrPath;
  struct stat link;
  if (lstat(linkOrPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = realpath(linkOrPath.c_str(), nullptr)) {
      nativePath = target;
      free(target);
    }
  }
  bool created = false;
  DWORD error = ERROR_SUCCESS;
  int fd = OpenLockedCurrent(nativePath, create, created, error);
  if (fd < 0) return error;
  struct stat st;
  std::string bytes;
  bool replaced = false;
  RemoveLeftoverTemps(nativePath);
  if (fstat(fd, &st) != 0 || !ReadAll(fd, bytes)) {
    error = Win32ErrorFromErrno(errno);
  } else if ((st.st_mode & 0222) == 0) {
    error = ERROR_ACCESS_DENIED;  // the read-only attribute, honoured even for root
  } else if (edit(bytes)) {
    error = WriteReplacement(nativePath, bytes, mode ? mode : st.st_mode);
    replaced = error == ERROR_SUCCESS;
  }
  if (created && !replaced) unlink(nativePath.c_str());  // leave no empty file behind
  close(fd);  // releases the lock only after the rename is in place
  return error;
}

}  // namespace

DWORD UpdateFileLocked(const std::string& nativePath, bool create, const std::function<bool(std::string&)>& edit) {
  return UpdateLocked(nativePath, create, 0, edit);
}

DWORD ReplaceFileContents(const std::string& nativePath, const std::string& bytes, unsigned mode) {
  return UpdateLocked(nativePath, true, mode, [&](std::string& content) {
    content = bytes;
    return true;
  });
}

}  // namespace win32
