/*
 * Chooses the Windows error for a failed path operation; on ENOENT it checks whether the
 * containing folder exists.
 */
#include "platform/win32/file_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/errors.h"

namespace win32 {

DWORD ErrorForPath(int err, const std::string& nativePath) {
  if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  if (err != ENOENT) return Win32ErrorFromErrno(err);
  std::string path = nativePath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // With /tmp/none missing, /tmp/none/x gives ERROR_PATH_NOT_FOUND. A name without a slash always
  // counts as a missing file.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

BOOL FailForPath(int err, const std::string& nativePath) {
  SetLastError(ErrorForPath(err, nativePath));
  return FALSE;
}

}  // namespace win32
