// Framework exceptions, thrown as pointers as MFC throws them (throw new CFileException...)
// and caught as CException*; the catcher ends one with Delete().
#pragma once

#include "platform/mfc/mfc_string.h"
#include "platform/mfc/object.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)

 public:
  CException() = default;
  // Frees the exception (an exception made on the stack is not freed).
  void Delete();
  // The text that describes the error; FALSE when there is none.
  virtual BOOL GetErrorMessage(LPWSTR text, UINT maxChars, UINT* helpContext = nullptr) const;
  // Shows the error in a message box and returns the box's answer.
  virtual int ReportError(UINT type = 0x30 /* MB_ICONEXCLAMATION */, UINT messageId = 0) const;

 protected:
  BOOL m_bAutoDelete = TRUE;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)

 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  explicit CFileException(int cause = none, LONG osError = -1, LPCWSTR fileName = nullptr);
  // The cause that a Windows error code means for a file.
  static int OsErrorToException(LONG osError);
  BOOL GetErrorMessage(LPWSTR text, UINT maxChars, UINT* helpContext = nullptr) const override;

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCWSTR fileName = nullptr);
