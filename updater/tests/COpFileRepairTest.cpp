/*
 * Tests COpFile::IsNeedRepair, which reads the installation's orb7_filelist.lst and reports damage
 * when a listed file or the list itself is missing. Each case builds an installation with a list
 * and some files, then checks the result and the one path logged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "COpFile.h"
#include "InstallFixture.h"

// Lines under KwTrade, data or hist with backslashes, and lines ending in .dat, are skipped, but
// Data/quote.db with a forward slash is checked. Blank lines, surrounding spaces and tabs, LF
// endings and a leading byte-order mark are ignored, and names match regardless of case.
TEST(COpFileRepair, ClientFileListCases) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::string> files;  // files present in the installation
    bool needRepair;
    const char* loggedMissing;  // the path named in the log, relative to the folder
  };
  // clang-format off
  const Case cases[] = {
      {"empty list", "", {}, false, nullptr},
      {"folders and data files the updater does not own",
       "KwTrade\\KwTrade.exe\r\ndata\\quote.db\r\nhist\\DAY.DAT\r\n", {}, false, nullptr},
      {"data folder written with a forward slash must exist", "Data/quote.db\r\n", {}, true, "Data/quote.db"},
      {"a bare .dat line and a .dat line with a trailing blank", ".dat\n  cache\\k.dat \n", {}, false, nullptr},
      {"blank lines, padding and LF endings", "\r\n  orbapp.exe \n\n\tres\\skin.xml\t\r\n",
       {"orbapp.exe", "res/skin.xml"}, false, nullptr},
      {"listed case differs from the file's", "RES\\Skin.XML\r\n", {"res/skin.xml"}, false, nullptr},
      {"byte-order mark on the first line", "\xEF\xBB\xBForbapp.exe\r\n", {"orbapp.exe"}, false, nullptr},
      {"a missing file after present ones", "orbapp.exe\r\nsub\\gone.dll\r\n", {"orbapp.exe"}, true, "sub\\gone.dll"},
  };
  // clang-format on
  for (const Case& c : cases) {
    CInstallFixture install;
    install.m_folder.Write("orb7_filelist.lst", c.list);
    for (const std::string& file : c.files) install.m_folder.Write(file, "x");
    COpFile op;
    EXPECT_EQ(op.IsNeedRepair(install.m_folder.Wide()), c.needRepair) << c.name;
    // The logged path is the folder, a backslash, then the listed line as written after trimming,
    // so sub\gone.dll and Data/quote.db keep their own separators.
    const std::string prefix =
        "[ERROR] [COpFile::IsNeedRepair] 客户端缺少文件:" + win32::WideToUtf8(install.m_folder.Wide()) + "\\";
    if (c.loggedMissing) {
      EXPECT_TRUE(install.Logged(prefix + c.loggedMissing + "\r\n")) << c.name;
    }
    // A sound installation writes nothing to the log.
    if (!c.needRepair) {
      EXPECT_EQ(install.Log(), "") << c.name;
    }
  }
}

// A 1500-byte line is read in pieces of at most 1022 bytes. The first piece is already missing, so
// the check stops there and b.dll is never looked at.
TEST(COpFileRepair, OnlyTheFirstMissingFileIsLoggedAndLongLinesSplitAt1022Bytes) {
  CInstallFixture install;
  install.m_folder.Write("orb7_filelist.lst", std::string(1500, 'x') + "\r\nb.dll\r\n");
  COpFile op;
  EXPECT_TRUE(op.IsNeedRepair(install.m_folder.Wide()));
  std::string log = install.Log();
  EXPECT_NE(log.find(win32::WideToUtf8(install.m_folder.Wide()) + "\\" + std::string(1022, 'x') + "\r\n"),
            std::string::npos);
  EXPECT_EQ(log.find("b.dll"), std::string::npos);
  // The first CRLF is the end of the log, which shows that exactly one line was written.
  EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one line only";
}

// Without the list, the installation counts as damaged and the list's own path is logged as the
// missing file.
TEST(COpFileRepair, MissingListCountsAsDamaged) {
  CInstallFixture install;
  COpFile op;
  EXPECT_TRUE(op.IsNeedRepair(install.m_folder.Wide()));
  EXPECT_TRUE(install.Logged("[ERROR] [COpFile::IsNeedRepair] 客户端缺少文件:" +
                             win32::WideToUtf8(install.m_folder.Wide()) + "\\orb7_filelist.lst\r\n"));
}
