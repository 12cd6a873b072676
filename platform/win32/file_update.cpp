#include "platform/win32/file_update.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/text.h"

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
// The attempts are bounded: a name that keeps changing under us (another process making
// and removing it, or a link put in its place) fails instead of spinning.
int OpenLockedCurrent(const std::string& path, bool create, bool& created, DWORD& error) {
  constexpr int kAttempts = 1000;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    created = false;
    // Not blocking: a FIFO at the name must not hold the open until a peer comes.
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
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
  error = ERROR_SHARING_VIOLATION;
  return -1;
}

// The file a write through `path` reaches. A symbolic link is followed to its target also
// when the target does not exist yet, as Windows creates the target of a link written
// through; a chain of links that loops or runs too long cannot be resolved.
DWORD FollowLinks(const std::string& path, std::string& target) {
  constexpr int kMostLinks = 40;
  std::string current = path;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = current;
      return ERROR_SUCCESS;
    }
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<size_t>(n) >= buffer.size())
      return n < 0 ? Win32ErrorFromErrno(errno) : ERROR_CANT_RESOLVE_FILENAME;
    std::string next(buffer.data(), static_cast<size_t>(n));
    current = !next.empty() && next[0] == '/' ? next : FolderOf(current) + "/" + next;
  }
  return ERROR_CANT_RESOLVE_FILENAME;
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files beside the file: ".~<hash of its name>-<6 random>.tmp", 29 bytes whatever
// the length of the name, so a file whose name is near the limit of 255 bytes can still be
// replaced. The hash ties a leftover to its file.
constexpr char kTempEnding[] = ".tmp";
constexpr size_t kTempRandom = 6;

std::string TempPrefix(const std::string& path) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(StableHash(NameOf(path))));
  return std::string(".~") + hash + "-";
}

// Temporary files are made only under the lock, so one found while holding it was left
// by a writer that died before its rename.
void RemoveLeftoverTemps(const std::string& path) {
  std::string folder = FolderOf(path);
  std::string prefix = TempPrefix(path);
  const size_t ending = sizeof kTempEnding - 1;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() == prefix.size() + kTempRandom + ending && name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - ending, ending, kTempEnding) == 0)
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
  std::string temp = FolderOf(nativePath) + "/" + TempPrefix(nativePath) + std::string(kTempRandom, 'X') + kTempEnding;
  std::vector<char> templ(temp.begin(), temp.end());
  templ.push_back('\0');
  int fd = mkostemps(templ.data(), sizeof kTempEnding - 1, O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
  bool ok = fchmod(fd, mode & 07777) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(templ.data());
    return Win32ErrorFromErrno(err);
  }
  const int failed = ReplaceDurably(templ.data(), nativePath);
  if (failed == 0) return ERROR_SUCCESS;
  unlink(templ.data());
  return Win32ErrorFromErrno(failed);
}

}  // namespace

void SyncFolderOf(const std::string& nativePath) { SyncFolder(nativePath); }

int ReplaceDurably(const std::string& fromNative, const std::string& toNative) {
  const int fd = open(fromNative.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int synced = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  close(fd);
  if (synced != 0) return synced;
  if (rename(fromNative.c_str(), toNative.c_str()) != 0) return errno;
  SyncFolder(toNative);
  if (FolderOf(toNative) != FolderOf(fromNative)) SyncFolder(fromNative);
  return 0;
}

namespace {

// `mode` 0 keeps the file's permissions.
DWORD UpdateLocked(const std::string& linkOrPath, bool create, unsigned mode,
                   const std::function<bool(std::string&)>& edit) {
  // A symbolic link stays a link: the file it points at is the one replaced (or created).
  std::string nativePath;
  DWORD followed = FollowLinks(linkOrPath, nativePath);
  if (followed != ERROR_SUCCESS) return followed;
  bool created = false;
  DWORD error = ERROR_SUCCESS;
  int fd = OpenLockedCurrent(nativePath, create, created, error);
  if (fd < 0) return error;
  struct stat st;
  std::string bytes;
  bool replaced = false;
  RemoveLeftoverTemps(nativePath);
  if (fstat(fd, &st) != 0) {
    error = Win32ErrorFromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = ERROR_ACCESS_DENIED;  // a device or pipe at the name would be read without end
  } else if (!ReadAll(fd, bytes)) {
    error = Win32ErrorFromErrno(errno);
  } else if ((st.st_mode & 0222) == 0) {
    error = ERROR_ACCESS_DENIED;  // the read-only attribute, honoured even for root
  } else if (edit(bytes)) {
    error = WriteReplacement(nativePath, bytes, mode ? mode : st.st_mode);
    replaced = error == ERROR_SUCCESS;
  }
  if (created && !replaced) unlink(nativePath.c_str());  // leave no empty file behind
  close(fd);                                             // releases the lock only after the rename is in place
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
