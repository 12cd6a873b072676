/*
 * CFile turns MFC open flags into CreateFileW arguments and keeps the handle in m_hFile, nullptr
 * while closed. Open first drops any file already open. Read, Write, Flush, GetLength and Close
 * turn Windows failures into CFileException* from the last error, while Abort and the destructor
 * close without reporting anything.
 */
#include "platform/mfc/file.h"

#include "platform/win32.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile(LPCWSTR fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) AfxThrowFileException(error.m_cause, error.m_lOsError, fileName);
}

CFile::~CFile() { Abort(); }

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  Abort();
  m_strFileName = fileName;
  DWORD access = 0;
  // The low two bits pick the access; the value 3 matches no mode and leaves access 0.
  switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: break;
  }
  DWORD share = 0;
  // Bits 0x10 to 0x70 pick the share mode; shareDenyNone and any unnamed value share both reading
  // and writing.
  switch (openFlags & 0x70) {
    case shareCompat:
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
  }
  DWORD disposition = OPEN_EXISTING;
  // Without modeCreate the file must exist; modeCreate alone empties or makes it, and with
  // modeNoTruncate an existing file keeps its contents.
  if (openFlags & modeCreate) disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  HANDLE file = fileName ? CreateFileW(fileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
                         : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    if (error) {
      // A null name never reaches CreateFileW and is reported as a missing path, which
      // OsErrorToException turns into badPath.
      error->m_lOsError = fileName ? static_cast<LONG>(GetLastError()) : ERROR_PATH_NOT_FOUND;
      error->m_cause = CFileException::OsErrorToException(error->m_lOsError);
      error->m_strFileName = fileName;
    }
    return FALSE;
  }
  m_hFile = file;
  return TRUE;
}

void CFile::ThrowLastError() const {
  LONG osError = static_cast<LONG>(GetLastError());
  AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  if (!m_hFile) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  DWORD read = 0;
  if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) ThrowLastError();
  return read;
}

void CFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  if (!m_hFile) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  DWORD written = 0;
  if (!WriteFile(m_hFile, buffer, count, &written, nullptr)) ThrowLastError();
  // A short write is a full disk, as Windows reports it.
  if (written != count) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

void CFile::Flush() {
  if (m_hFile && !FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  if (!m_hFile) return;
  HANDLE file = m_hFile;
  // Cleared before CloseHandle, so a throw on failure still leaves the object closed and the
  // destructor's Abort does not close the handle twice.
  m_hFile = nullptr;
  if (!CloseHandle(file)) ThrowLastError();
}

void CFile::Abort() {
  if (!m_hFile) return;
  CloseHandle(m_hFile);
  m_hFile = nullptr;
}

ULONGLONG CFile::GetLength() const {
  if (!m_hFile) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError();
  return static_cast<ULONGLONG>(size.QuadPart);
}
