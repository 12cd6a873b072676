// The Documents folder: the desktop's setting or HOME's "Documents", made on request only.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

#include "test_support.h"
#include "testsupport/ScopedEnv.h"

namespace {

// True only when stat succeeds and the path is a directory, so a missing path and a plain file
// both give false.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class CDocumentsFolder : public ::testing::Test {
 protected:
  // Declared first so it is built before the two environment members that call Native on it.
  testsupport::CTempFolder m_tmp;
  // HOME and XDG_CONFIG_HOME point at subfolders of the temporary folder; neither is created here,
  // so no user-dirs.dirs exists unless a test writes one.
  testsupport::CScopedEnv m_home{"HOME", m_tmp.Native("home")};
  testsupport::CScopedEnv m_config{"XDG_CONFIG_HOME", m_tmp.Native("config")};
};

TEST_F(CDocumentsFolder, IsMadeOnlyWithTheCreateFlag) {
  // Seeded with junk to show that the failing call empties the buffer.
  WCHAR path[MAX_PATH] = L"junk";
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_STREQ(path, L"");
  EXPECT_FALSE(IsFolder(m_tmp.Native("home/Documents")));

  // With CSIDL_FLAG_CREATE the missing HOME/Documents is created and its path returned.
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::wstring(path), win32::FromNativePath(m_tmp.Native("home/Documents")));
  EXPECT_TRUE(IsFolder(m_tmp.Native("home/Documents")));
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << "now it exists";
}

TEST_F(CDocumentsFolder, FollowsTheDesktopSettingAndRefusesOtherFolders) {
  ASSERT_TRUE(CreateDirectoryW(m_tmp.Wide("config").c_str(), nullptr));
  // Points the Documents setting at a folder under $HOME, which the call must expand.
  std::ofstream(m_tmp.Native("config/user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n";
  WCHAR path[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::wstring(path), win32::FromNativePath(m_tmp.Native("home/文档")));
  EXPECT_TRUE(IsFolder(m_tmp.Native("home/文档")));

  // Any folder id other than CSIDL_PERSONAL, and a null output buffer, give E_INVALIDARG.
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x001a /* application data */, nullptr, 0, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, nullptr), E_INVALIDARG);
}

}  // namespace
