/*
 * Reads a file by name only when it is a regular file of at most mostBytes. Every other outcome
 * becomes a RegularFileRead, and bytes stays empty unless the result is READ. error keeps the
 * errno of the failing call, else 0.
 */
#include "files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

RegularFileRead ReadRegularFile(const std::string& nativePath, long long mostBytes, std::string& bytes, int& error) {
  bytes.clear();
  error = 0;
  struct stat st;
  // stat follows links, so ELOOP means a loop of links, not a file.
  if (stat(nativePath.c_str(), &st) != 0) {
    error = errno;
    if (error == ENOENT) return RegularFileRead::NONE;
    return error == ELOOP ? RegularFileRead::NOT_A_FILE : RegularFileRead::FAILED;
  }
  if (!S_ISREG(st.st_mode)) return RegularFileRead::NOT_A_FILE;
  // Opens without waiting, even on a FIFO swapped in since the stat; that open gives ENXIO, read
  // as not a file.
  const int fd = open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    if (error == ENOENT) return RegularFileRead::NONE;
    return error == ELOOP || error == ENXIO ? RegularFileRead::NOT_A_FILE : RegularFileRead::FAILED;
  }
  RegularFileRead result = RegularFileRead::READ;
  if (fstat(fd, &st) != 0) {
    error = errno;
    result = RegularFileRead::FAILED;
  } else if (!S_ISREG(st.st_mode)) {
    result = RegularFileRead::NOT_A_FILE;
  } else if (st.st_size > mostBytes) {
    result = RegularFileRead::OVERSIZED;
  } else {
    // One byte past the limit is read, so a file that grew after fstat shows up: with mostBytes
    // 2097152, most is 2097153, and reaching it means OVERSIZED.
    const size_t most = static_cast<size_t>(mostBytes) + 1;
    char buffer[65536];
    while (bytes.size() < most) {
      const ssize_t n = read(fd, buffer, std::min(sizeof buffer, most - bytes.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        result = RegularFileRead::FAILED;
        break;
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    if (result == RegularFileRead::READ && bytes.size() == most) result = RegularFileRead::OVERSIZED;
  }
  close(fd);
  if (result != RegularFileRead::READ) bytes.clear();
  return result;
}
