/*
 * Serves CSIDL_PERSONAL alone: Qt's Documents location, made when missing and CSIDL_FLAG_CREATE is
 * set, converted with FromNativePath and copied into the caller's MAX_PATH buffer.
 */
#include "platform/win32/shell_folders.h"

#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/paths.h"

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  // Emptied first, so every failure below leaves an empty string.
  path[0] = L'\0';
  // Flag bits are masked off, so 0x8005 still matches.
  if ((csidl & ~CSIDL_FLAG_MASK) != CSIDL_PERSONAL) return E_INVALIDARG;
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) return E_FAIL;
  if (!QDir(folder).exists()) {
    if (!(csidl & CSIDL_FLAG_CREATE)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (!QDir().mkpath(folder)) {
      std::fprintf(stderr, "SHGetFolderPathW: cannot make %s\n", folder.toUtf8().constData());
      return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    }
  }
  std::wstring wide = win32::FromNativePath(folder.toUtf8().toStdString());
  // MAX_PATH or more leaves no room for the terminator.
  if (wide.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  wide.copy(path, wide.size());
  path[wide.size()] = L'\0';
  return S_OK;
}
