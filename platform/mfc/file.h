// CFile: a file through the platform's CreateFileW, with MFC's open modes. Open answers
// FALSE (and fills the exception given) when the file cannot be opened; Read, Write, Flush,
// Close and GetLength throw a CFileException* on failure; Abort closes without ever throwing.
#pragma once

#include "platform/mfc/exception.h"
#include "platform/mfc/mfc_string.h"
#include "platform/win32/handle.h"

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)

 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };

  CFile() = default;
  // Throws when the file cannot be opened.
  CFile(LPCWSTR fileName, UINT openFlags);
  // Closes the file if still open; errors are dropped here.
  ~CFile() override;

  virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual void Flush();
  virtual void Close();
  virtual void Abort();
  virtual ULONGLONG GetLength() const;

  HANDLE m_hFile = nullptr;  // nullptr while no file is open

 protected:
  [[noreturn]] void ThrowLastError() const;
  CString m_strFileName;
};
