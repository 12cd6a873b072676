#include "logging/CappedLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

CCappedLogFile::CCappedLogFile(long long maxBytes) : m_maxBytes(maxBytes) {}

CCappedLogFile::~CCappedLogFile() { Close(); }

void CCappedLogFile::SetPath(const std::string& path) {
  if (path == m_path) return;
  Close();
  m_path = path;
}

std::string CCappedLogFile::RotatedPath(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "_0";
  return path.substr(0, dot) + "_0" + path.substr(dot);
}

void CCappedLogFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

// Another process sharing the file may have moved it aside: the descriptor then names the
// "_0" file, and writing on there would fill it past the bound.
bool CCappedLogFile::OpenCurrent() {
  if (m_path.empty()) return false;
  if (m_fd >= 0) {
    struct stat opened {};
    struct stat named {};
    if (fstat(m_fd, &opened) == 0 && stat(m_path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev)
      return true;
    Close();
  }
  m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return m_fd >= 0;
}

void CCappedLogFile::RotateIfFull(size_t lineBytes) {
  struct stat st {};
  if (fstat(m_fd, &st) != 0 || st.st_size == 0) return;
  if (st.st_size + static_cast<long long>(lineBytes) <= m_maxBytes) return;
  Close();
  std::rename(m_path.c_str(), RotatedPath(m_path).c_str());
  m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

bool CCappedLogFile::Append(const std::string& line) {
  if (!OpenCurrent()) return false;
  RotateIfFull(line.size());
  if (m_fd < 0) return false;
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
