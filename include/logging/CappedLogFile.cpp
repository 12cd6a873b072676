#include "logging/CappedLogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Processes sharing the file hold its lock for one line or one move; a lock held far longer is
// not one of ours, and waiting on it must not stop the program.
constexpr int kLockWaitMs = 1000;

// A path that keeps changing under us (other processes moving the file again and again) still
// ends the call.
constexpr int kMaxTries = 4;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

CCappedLogFile::CCappedLogFile(long long maxBytes) : m_maxBytes(maxBytes) {}

CCappedLogFile::~CCappedLogFile() { Close(); }

void CCappedLogFile::SetPath(const std::string& path) {
  if (path == m_path) return;
  Close();
  m_path = path;
  m_refusalNoted = false;
}

std::string CCappedLogFile::RotatedPath(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "_0";
  return path.substr(0, dot) + "_0" + path.substr(dot);
}

void CCappedLogFile::NoteRefusal(const char* why) {
  if (m_refusalNoted) return;
  m_refusalNoted = true;
  std::fprintf(stderr, "log file %s %s: its lines are dropped\n", m_path.c_str(), why);
}

// O_NOFOLLOW: a link in the file's place would have the lines appended wherever it points.
// O_NONBLOCK: opening a FIFO for writing waits for a reader for ever. The type is checked on the
// descriptor, after the open, so nothing can be swapped in between.
bool CCappedLogFile::Open() {
  m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (m_fd < 0) {
    if (errno == ELOOP) NoteRefusal("is a symbolic link");
    else if (errno == ENXIO) NoteRefusal("is not a regular file");  // a FIFO nobody reads
    return false;
  }
  struct stat st {};
  if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    NoteRefusal("is not a regular file");
    Close();
    return false;
  }
  fcntl(m_fd, F_SETFL, O_APPEND);  // a regular file: writes wait for the disk as ever
  return true;
}

void CCappedLogFile::Close() {
  Unlock();
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_lockStuck = false;
}

// False when the lock could not be had; the caller goes on without it.
bool CCappedLogFile::Lock() {
  for (int waited = 0; !m_lockStuck; ++waited) {
    if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) return m_locked = true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited >= kLockWaitMs) m_lockStuck = true;  // not waited on again while this file is open
    else usleep(1000);
  }
  return false;
}

void CCappedLogFile::Unlock() {
  if (m_locked) flock(m_fd, LOCK_UN);
  m_locked = false;
}

// The path itself, not what a link there names: a link in the file's place never names it.
bool CCappedLogFile::PathNamesOpenedFile() const {
  struct stat opened {};
  struct stat named {};
  return fstat(m_fd, &opened) == 0 && lstat(m_path.c_str(), &named) == 0 && SameFile(opened, named);
}

bool CCappedLogFile::IsFull(size_t lineBytes) const {
  struct stat st {};
  if (fstat(m_fd, &st) != 0 || st.st_size == 0) return false;
  return st.st_size + static_cast<long long>(lineBytes) > m_maxBytes;
}

bool CCappedLogFile::Write(const std::string& line) {
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = write(m_fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Every process sharing the file sees it full at about the same time. The first to take the
// lock moves it; the others then find the path naming a fresh file (the first one's) and only
// reopen: moving that one too would throw a whole bound of the newest lines away. A process
// whose file was moved aside reopens too: lines written on there would be lost with it.
bool CCappedLogFile::Append(const std::string& line) {
  if (m_path.empty()) return false;
  for (int tries = 0; tries < kMaxTries; ++tries) {
    if (m_fd < 0 && !Open()) return false;
    Lock();
    if (!PathNamesOpenedFile()) {
      Close();
      continue;
    }
    // A file that cannot move (its "_0" name taken by a folder) takes the line past its bound:
    // better than losing it.
    if (IsFull(line.size()) && std::rename(m_path.c_str(), RotatedPath(m_path).c_str()) == 0) {
      Close();
      continue;
    }
    const bool written = Write(line);
    Unlock();
    return written;
  }
  return false;
}
