// Symbolic links as Windows lists and removes them: a link is a reparse point (a folder one
// when it points at a folder), and removing it never touches what it points at.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/win32.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Lists a folder with the "\*" pattern into a map keyed by entry name. A failed search gives an
// empty map. The do-while stores the first entry from FindFirstFileW before asking for the next.
std::map<std::wstring, WIN32_FIND_DATAW> List(const testsupport::CTempFolder& dir, const char* folder) {
  std::map<std::wstring, WIN32_FIND_DATAW> entries;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((dir.Wide(folder) + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do entries[data.cFileName] = data;
  while (FindNextFileW(find, &data));
  FindClose(find);
  return entries;
}

// Each test gets outside, holding a folder and kept.txt, and listed, holding a plain folder, a
// one-byte file, a link to outside, a link to kept.txt and a link to a path that does not exist.
class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_dir.Native("outside/inner"));
    m_dir.Write("outside/kept.txt", "kept");
    fs::create_directories(m_dir.Native("listed/plain"));
    m_dir.Write("listed/plain.txt", "x");
    fs::create_directory_symlink(m_dir.Native("outside"), m_dir.Native("listed/folderLink"));
    fs::create_symlink(m_dir.Native("outside/kept.txt"), m_dir.Native("listed/fileLink"));
    fs::create_symlink(m_dir.Native("nowhere"), m_dir.Native("listed/dangling"));
  }
  testsupport::CTempFolder m_dir;
};

TEST_F(Links, FindFirstFileListsALinkAsAReparsePointWithTheFolderAttributeWhenItPointsAtAFolder) {
  auto entries = List(m_dir, "listed");
  // Masking with both bits tells folder links, file links, plain folders and plain files apart.
  const DWORD kKinds = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  EXPECT_EQ(entries[L"folderLink"].dwFileAttributes & kKinds, kKinds);
  // For a reparse point, dwReserved0 carries its tag, which here marks a symbolic link.
  EXPECT_EQ(entries[L"folderLink"].dwReserved0, IO_REPARSE_TAG_SYMLINK);
  EXPECT_EQ(entries[L"fileLink"].dwFileAttributes & kKinds, FILE_ATTRIBUTE_REPARSE_POINT);
  // A dangling link has no folder to point at, so it lists like a file link.
  EXPECT_EQ(entries[L"dangling"].dwFileAttributes & kKinds, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(entries[L"plain"].dwFileAttributes & kKinds, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(entries[L"plain.txt"].dwFileAttributes & kKinds, 0u);
  // The one-byte file written by SetUp reports its size as 1.
  EXPECT_EQ(entries[L"plain.txt"].nFileSizeLow, 1u);
}

TEST_F(Links, RemoveDirectoryAndDeleteFileRemoveTheLinkItselfAndLeaveItsTarget) {
  // A folder link goes with RemoveDirectoryW only; a file link with DeleteFileW only.
  EXPECT_FALSE(DeleteFileW(m_dir.Wide("listed/folderLink").c_str()));
  // DeleteFileW refuses a folder link with ERROR_ACCESS_DENIED.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(RemoveDirectoryW(m_dir.Wide("listed/fileLink").c_str()));
  // RemoveDirectoryW refuses a file link with ERROR_DIRECTORY.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

  EXPECT_TRUE(RemoveDirectoryW(m_dir.Wide("listed/folderLink").c_str()));
  EXPECT_TRUE(DeleteFileW(m_dir.Wide("listed/fileLink").c_str()));
  // A dangling link is removed like a file link.
  EXPECT_TRUE(DeleteFileW(m_dir.Wide("listed/dangling").c_str()));
  auto entries = List(m_dir, "listed");
  EXPECT_EQ(entries.count(L"folderLink") + entries.count(L"fileLink") + entries.count(L"dangling"), 0u);
  // The targets are intact after their links are removed.
  EXPECT_TRUE(fs::is_directory(m_dir.Native("outside/inner")));
  EXPECT_EQ(m_dir.Read("outside/kept.txt"), "kept");
}

}  // namespace
