// Reading a user's file that anything may stand in place of: a link to an endless device, a
// FIFO nobody writes, a folder, a file grown past all reason. One rule for the stores that
// read such files (the saved comparisons, the comparison-item selection):
//
//   std::string bytes;
//   int error = 0;
//   switch (ReadRegularFile(nativePath, 2 << 20, bytes, error)) { ... }
//
// What the name holds is looked at before it is opened, so a device or a FIFO is never
// opened; a regular file is then opened without waiting and its descriptor checked again (the
// name may have changed between), and at most `mostBytes` and one byte is read. A name that
// cannot be opened as a file (a socket, a loop of links) is no file either. Links are
// followed: a link to a regular file reads as the file.
#pragma once

#include <string>

enum class RegularFileRead {
  NONE,        // nothing of that name
  READ,        // `bytes` holds the whole file
  NOT_A_FILE,  // the name holds something else than a regular file
  OVERSIZED,   // a regular file of more than `mostBytes`
  FAILED,      // it could not be read: `error` holds the errno
};

RegularFileRead ReadRegularFile(const std::string& nativePath, long long mostBytes, std::string& bytes, int& error);
