/*
 * Tests COpFile::ReadFileToMem. On success it reads a whole file into a newly allocated buffer and
 * sets the size; otherwise it logs the error code and returns false: 2 for a missing file, 5 for a
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "COpFile.h"
#include "InstallFixture.h"

TEST(COpFileRead, WholeFileOrALoggedFailure) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no such file; "<dir>": a folder
    bool ok;
    const char* logged;  // the error code in the log line
  };
  const Case cases[] = {
      {"missing file", nullptr, false, "2"},
      {"folder", "<dir>", false, "5"},
      {"empty file", "", true, nullptr},
      {"content", "PK\x03\x04 archive", true, nullptr},
  };
  for (const Case& c : cases) {
    CInstallFixture install;
    if (c.content && std::string(c.content) == "<dir>")
      std::filesystem::create_directories(install.m_folder.Native("package.zip"));
    else if (c.content) install.m_folder.Write("package.zip", c.content);

    std::unique_ptr<char[]> buffer;
    // The size starts at 99, so success must overwrite it, even for an empty file.
    size_t size = 99;
    EXPECT_EQ(COpFile::ReadFileToMem(install.m_folder.Wide() + L"\\package.zip", buffer, size), c.ok) << c.name;
    if (c.ok) {
      ASSERT_TRUE(buffer) << c.name;
      EXPECT_EQ(std::string(buffer.get(), size), c.content) << c.name;
      // The buffer holds one zero byte past the content, so it can also be read as a C string.
      EXPECT_EQ(buffer[size], '\0') << "one spare byte after the content";
      // A successful read writes nothing to the log.
      EXPECT_EQ(install.Log(), "") << c.name;
    } else {
      EXPECT_TRUE(install.Logged(std::string("[ERROR] [COpFile::ReadFileToMem] ReadFileToMem::_wfopen_s = "
                                             "false,GetLastError=") +
                                 c.logged + ".\r\n"))
          << c.name;
    }
  }
  std::unique_ptr<char[]> buffer;
  size_t size = 0;
  // An empty path fails as well; its log is not checked.
  EXPECT_FALSE(COpFile::ReadFileToMem(L"", buffer, size));
}
