/*
 * Tests the updater's state files in an installation: the flag, upload mark, package state and
 * force keys in liveupdatecfg_ex.ini, the count in MainbinFailStartupCount.ini, the day's crash
 * count in localInfo.ini, and the id check against liveupdatecfg.ini. COpFileStateTest reads
 * values back from the ex file. CCurrentFolder switches the working folder for code that reads a
 * relative path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "COpFile.h"
#include "InstallFixture.h"
#include "platform/win32.h"

namespace {

class COpFileStateTest : public ::testing::Test, public CInstallFixture {
 protected:
  std::wstring Dir() const { return m_folder.Wide(); }
  // Reads one key of the installation's liveupdatecfg_ex.ini.
  std::wstring ExValue(const wchar_t* section, const wchar_t* key) const {
    return ReadIniValue(LiveUpdateCfgExPath(Dir()), section, key);
  }
};

// Runs the test body with the process's current folder set to a folder of its own, as the
// updater is started in the folder that holds .\localInfo.ini.
class CCurrentFolder {
 public:
  // getcwd with a null buffer allocates the path, which is freed after copying; if that call
  // fails, the root folder is restored at the end.
  explicit CCurrentFolder(const std::string& folder) {
    char* previous = getcwd(nullptr, 0);
    m_previous = previous ? previous : "/";
    free(previous);
    EXPECT_EQ(chdir(folder.c_str()), 0);
  }
  // Restores the previous folder so that later tests keep their working folder.
  ~CCurrentFolder() { EXPECT_EQ(chdir(m_previous.c_str()), 0); }

 private:
  std::string m_previous;
};

}  // namespace

// A missing file or a non-numeric or empty value reads as 0; writing UpdateFlag_Installing stores
// the number 3.
TEST_F(COpFileStateTest, LiveUpdateFlagReadsNonNumbersAndMissingFilesAsZero) {
  EXPECT_EQ(ReadLiveUpdateFlag(Dir()), 0);
  const std::pair<const char*, int> cases[] = {{"3", 3}, {"abc", 0}, {"", 0}, {"1", 1}};
  for (const auto& [text, value] : cases) {
    m_folder.Write("config/liveupdatecfg_ex.ini", std::string("[LIVEUPDATE_CFG]\r\nLIVEUPDATE_FLAG=") + text + "\r\n");
    EXPECT_EQ(ReadLiveUpdateFlag(Dir()), value) << text;
  }
  WriteLiveUpdateFlag(Dir(), UpdateFlag_Installing);
  EXPECT_EQ(ReadLiveUpdateFlag(Dir()), 3);
  EXPECT_EQ(ExValue(L"LIVEUPDATE_CFG", L"LIVEUPDATE_FLAG"), L"3");
}

// Writing the flag changes only its own key, so the upload mark set before it survives.
TEST_F(COpFileStateTest, UploadFlagStaysSetAcrossLaterWrites) {
  m_folder.Write("config/liveupdatecfg_ex.ini", "");
  SetUploadLogFlag(Dir());
  WriteLiveUpdateFlag(Dir(), UpdateFlag_None);
  EXPECT_EQ(ExValue(L"LIVEUPDATE_CFG", L"UPLOAD_FERROWIN_LOG"), L"1");
  EXPECT_EQ(ReadLiveUpdateFlag(Dir()), 0);
}

// WritePackageFinishFlag skips the write, with a log line, only when the target and installed
// versions are equal strings. Two empty versions are equal and skip too, while 121 against 1210
// differs and is written.
TEST_F(COpFileStateTest, PackageStateIsSkippedWhenTargetIsTheInstalledPackage) {
  struct Case {
    const char* target;
    const char* installed;
    bool written;
  };
  const Case cases[] = {{"121", "121", false}, {"", "", false}, {"121", "120", true}, {"121", "1210", true}};
  for (const Case& c : cases) {
    CInstallFixture install;
    install.m_folder.Write("config/liveupdatecfg_ex.ini", "");
    COpFile op;
    op.m_strTargetVersion = c.target;
    op.m_strInstalledVersion = c.installed;
    op.WritePackageFinishFlag(install.m_folder.Wide(), L"DOWNFINISH_FLAG", L"7.2.2_121");
    std::wstring stored =
        ReadIniValue(LiveUpdateCfgExPath(install.m_folder.Wide()), L"LIVEUPDATE_PACKAGESTATE", L"DOWNFINISH_FLAG");
    EXPECT_EQ(stored, c.written ? L"7.2.2_121" : L"") << c.target << "/" << c.installed;
    EXPECT_EQ(install.Logged("[INFO] [COpFile::WritePackageFinishFlag] SkipWritePkgState [LIVEUPDATE_PACKAGESTATE] "
                             "DOWNFINISH_FLAG=7.2.2_121\r\n"),
              !c.written);
  }
}

// ForceKeySet holds exactly one key; writing it stores the value under LIVEUPDATE_FORCEACTION and
// logs the key and value.
TEST_F(COpFileStateTest, ForceKeysAreStoredAndLogged) {
  ASSERT_EQ(ForceKeySet(), std::set<std::wstring>{L"FORCE_RENAMEDATAKEY_REPEATCRASH"});
  m_folder.Write("config/liveupdatecfg_ex.ini", "");
  COpFile op;
  op.WriteForceKey(Dir(), L"FORCE_RENAMEDATAKEY_REPEATCRASH", L"20261212");
  EXPECT_EQ(ExValue(L"LIVEUPDATE_FORCEACTION", L"FORCE_RENAMEDATAKEY_REPEATCRASH"), L"20261212");
  EXPECT_TRUE(Logged("[INFO] [COpFile::WriteForceKey] 属性落盘 FORCE_RENAMEDATAKEY_REPEATCRASH=20261212\r\n"));
}

TEST_F(COpFileStateTest, MainbinFailStartupCount) {
  // A missing count file reads as 0.
  EXPECT_EQ(ReadMainbinFailStartupCount(Dir()), 0);
  WriteMainbinFailStartupCount(Dir(), 3);
  EXPECT_EQ(ReadMainbinFailStartupCount(Dir()), 3);
  EXPECT_NE(m_folder.Read("MainbinFailStartupCount.ini").find("MainbinFailStartupCount=3"), std::string::npos);
}

// ReadCrashRecord reads today's count from localInfo.ini in the current folder, with an
// eight-character date key, and gives -1 when the file is missing. IsAbnormalExitMainExe compares
// the record taken at start with the file now. On the same day, an unchanged count means an
// abnormal exit and a changed count a normal one. On a new day, no record for today means abnormal
// and a present record means normal.
TEST_F(COpFileStateTest, AbnormalExitByTheDaysCrashRecord) {
  // localInfo.ini is read relative to the working folder, so the test moves into the installation
  // folder.
  CCurrentFolder current(m_folder.Native());
  CrashRecordEntry today;
  ReadCrashRecord(today);
  ASSERT_EQ(today.dateKey.size(), 8u);
  EXPECT_EQ(today.count, -1) << "no localInfo.ini";

  auto writeCount = [&](const char* key, int count) {
    m_folder.Write("localInfo.ini", "[CrashRecord]\r\n" + std::string(key) + "=" + std::to_string(count) + "\r\n");
  };
  const std::string todayKey = win32::WideToUtf8(today.dateKey);
  struct Case {
    const char* name;
    std::wstring startKey;
    int startCount;
    const char* nowKey;  // the key in localInfo.ini now; nullptr: none
    int nowCount;
    bool abnormal;
  };
  const Case cases[] = {
      {"same day, count unchanged", today.dateKey, 2, todayKey.c_str(), 2, true},
      {"same day, count changed", today.dateKey, 2, todayKey.c_str(), 3, false},
      {"same day, still no record", today.dateKey, -1, nullptr, 0, true},
      {"new day without a record", L"19991231", 5, nullptr, 0, true},
      {"new day with a record", L"19991231", 5, todayKey.c_str(), 5, false},
  };
  for (const Case& c : cases) {
    if (c.nowKey) writeCount(c.nowKey, c.nowCount);
    else m_folder.Write("localInfo.ini", "[CrashRecord]\r\n");
    COpFile op;
    op.m_crashRecord.dateKey = c.startKey;
    op.m_crashRecord.count = c.startCount;
    EXPECT_EQ(op.IsAbnormalExitMainExe(), c.abnormal) << c.name;
  }
  // Reading the record just before the check gives equal counts, so the exit counts as abnormal
  // and the day's count is logged.
  writeCount(todayKey.c_str(), 2);
  COpFile op;
  ReadCrashRecord(op.m_crashRecord);
  EXPECT_EQ(op.m_crashRecord.count, 2);
  EXPECT_TRUE(op.IsAbnormalExitMainExe());
  EXPECT_TRUE(Logged("[INFO] [COpFile::IsAbnormalExitMainExe] 程序异常退出！" + todayKey + "=2\r\n"));
}

// IsErrorExitLiveUpdateId rereads LIVEUPDATE_ID and compares it with the id held since start, 120.
// Any difference is logged, but only a zero or removed id counts as a reset, and then the id in
// memory takes the file's value. With 121 the change is logged and 120 is kept.
TEST_F(COpFileStateTest, ResetOfTheInstalledIdByAClient) {
  struct Case {
    const char* fileId;  // "": key removed
    bool reset;
    const wchar_t* idAfter;
    bool logged;
  };
  const Case cases[] = {
      {"120", false, L"120", false},
      {"121", false, L"120", true},
      {"0", true, L"0", true},
      {"", true, L"", true},
  };
  for (const Case& c : cases) {
    CInstallFixture install;
    install.WriteLiveUpdateCfg({{"LIVEUPDATE_ID", c.fileId}});
    COpFile op;
    op.m_strInstallDir = install.m_folder.Wide();
    op.m_strLiveUpdateId = L"120";
    EXPECT_EQ(op.IsErrorExitLiveUpdateId(), c.reset) << c.fileId;
    EXPECT_EQ(op.m_strLiveUpdateId, c.idAfter) << c.fileId;
    EXPECT_EQ(install.Logged("[ERROR] [COpFile::IsErrorExitLiveUpdateId] 检测到版本号 程序启动时和退出时 不一致 120->" +
                             std::string(c.fileId) + "\r\n"),
              c.logged)
        << c.fileId;
  }
}
