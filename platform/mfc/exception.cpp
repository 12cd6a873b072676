/*
 * Exceptions report their text and free themselves. A plain CException has no text, so ReportError
 * shows a fixed sentence; a CFileException writes its cause, Windows error and file name.
 * OsErrorToException sorts Windows error codes into CFileException causes, and
 * AfxThrowFileException throws a new heap object for the catcher to Delete.
 */
#include "platform/mfc/exception.h"

#include <algorithm>

#include "platform/win32.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPWSTR text, UINT maxChars, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (text && maxChars > 0) text[0] = 0;
  return FALSE;
}

int CException::ReportError(UINT type, UINT) const {
  wchar_t text[512];
  // GetErrorMessage writes at most 512 characters, terminator included, into this stack buffer.
  if (!GetErrorMessage(text, 512)) wcscpy(text, L"An unsupported operation was attempted.");
  return MessageBoxW(nullptr, text, nullptr, type);
}

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return badPath;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT: return hardIO;
    // Any unlisted code, including the constructor's default osError of -1, becomes
    // genericException.
    default: return genericException;
  }
}

BOOL CFileException::GetErrorMessage(LPWSTR text, UINT maxChars, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!text || maxChars == 0) return FALSE;
  CString message;
  message.Format(L"File error %d (system error %d): %s", m_cause, static_cast<int>(m_lOsError),
                 m_strFileName.IsEmpty() ? L"(unknown file)" : m_strFileName.GetString());
  // The text is cut to leave room for the terminator: with maxChars 10, at most 9 characters are
  // copied and text[9] is 0.
  size_t n = std::min(static_cast<size_t>(message.GetLength()), static_cast<size_t>(maxChars - 1));
  std::copy_n(message.GetString(), n, text);
  text[n] = 0;
  return TRUE;
}

void AfxThrowFileException(int cause, LONG osError, LPCWSTR fileName) {
  throw new CFileException(cause, osError, fileName);
}
