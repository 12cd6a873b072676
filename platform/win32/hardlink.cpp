// CreateHardLinkW over link(2).
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/file_errors.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

BOOL CreateHardLinkW(LPCWSTR newName, LPCWSTR existing, LPSECURITY_ATTRIBUTES) {
  if (!newName || !existing || !*newName || !*existing) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Windows names the new link first, but link(2) takes the existing file first, so the two
  // converted paths are passed in swapped order.
  const std::string from = win32::ToNativePath(existing);
  const std::string to = win32::ToNativePath(newName);
  if (link(from.c_str(), to.c_str()) == 0) return TRUE;
  if (errno == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (errno == EXDEV) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  // ENOENT is reported against the existing file's path, and every other errno against the new
  // name.
  return win32::FailForPath(errno, errno == ENOENT ? from : to);
}
