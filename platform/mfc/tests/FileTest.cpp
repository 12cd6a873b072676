// CFile keeps MFC's rules over the platform's files: open modes, and failures as FALSE from
// Open or a thrown CFileException* from the operations, never a silent success.
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc.h"
#include "platform/win32/paths.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

namespace {

std::wstring Path(const testsupport::CTempFolder& dir, const char* name) { return dir.Wide(name); }

// The file's bytes as the file system has them, apart from CFile.
std::string ReadAll(const std::wstring& path) { return testsupport::ReadFile(win32::ToNativePath(path)); }

// The cause of the CFileException that `operation` throws, or -1 when it throws none.
template <class F>
int ThrownCause(F operation) {
  try {
    operation();
  } catch (CException* e) {
    auto* file = dynamic_cast<CFileException*>(e);
    int cause = file ? file->m_cause : -2;
    e->Delete();
    return cause;
  }
  return -1;
}

TEST(Files, CreateWriteFlushCloseAndReadBackWithTheOpenModes) {
  testsupport::CTempFolder dir("mfc-file");
  std::wstring path = Path(dir, "ExportExcel.html");
  const std::string text = "\xEF\xBB\xBF<table>青川</table>";
  {
    CFile file;
    CFileException error;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &error));
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.Flush();
    file.Close();
    EXPECT_EQ(file.m_hFile, nullptr);
  }
  EXPECT_EQ(ReadAll(path), text);
  {
    CFile keep(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);  // kept, not cut
  }
  EXPECT_EQ(ReadAll(path), text);
  {
    CFile cut(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    cut.Write("x", 1);
  }  // the destructor closes
  EXPECT_EQ(ReadAll(path), "x");
}

TEST(Files, FailuresAreReportedAndAbortNeverThrows) {
  testsupport::CTempFolder dir("mfc-file");
  struct Case {
    std::wstring path;
    UINT flags;
    int cause;
  } cases[] = {
      {Path(dir, "missing.txt"), CFile::modeRead, CFileException::fileNotFound},
      {Path(dir, "no/such/folder.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
      {dir.Wide(), CFile::modeRead, CFileException::accessDenied},  // a folder is no file
  };
  for (const Case& c : cases) {
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error));
    EXPECT_EQ(error.m_cause, c.cause);
    EXPECT_EQ(error.m_strFileName, CString(c.path.c_str()));
    EXPECT_EQ(ThrownCause([&] { CFile thrown(c.path.c_str(), c.flags); }), c.cause);
  }

  // A full disk: the write throws; Abort then closes quietly.
  CFile full;
  ASSERT_TRUE(full.Open(L"/dev/full", CFile::modeWrite));
  EXPECT_EQ(ThrownCause([&] { full.Write("data", 4); }), CFileException::diskFull);
  full.Abort();
  EXPECT_EQ(full.m_hFile, nullptr);
  full.Abort();

  // Writing to a file opened for reading, reading a closed one.
  std::wstring path = Path(dir, "read-only-open.txt");
  { CFile(path.c_str(), CFile::modeCreate | CFile::modeWrite).Write("abc", 3); }
  CFile reader(path.c_str(), CFile::modeRead);
  EXPECT_EQ(ThrownCause([&] { reader.Write("z", 1); }), CFileException::accessDenied);
  reader.Close();
  char byte = 0;
  EXPECT_EQ(ThrownCause([&] { reader.Read(&byte, 1); }), CFileException::invalidFile);
  EXPECT_EQ(ReadAll(path), "abc");
}

}  // namespace
