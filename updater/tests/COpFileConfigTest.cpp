/*
 * Tests how COpFile::Init and its readers load an installation's configuration: liveupdatecfg.ini,
 * update.ini, InternalDownloadURL.ini, common_config.xml and the liveupdatecfg_ex.ini state file.
 * Through CInstallFixture, each test gets a fresh installation folder and log. WriteLiveUpdateCfg
 * writes the fixture's default configuration with the given keys changed. The tests check which
 * fields Init fills, which log lines it writes, when it fails, and when it switches to a full
 * update.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "COpFile.h"
#include "InstallFixture.h"
#include "platform/win32.h"

namespace {

class COpFileConfigTest : public ::testing::Test, public CInstallFixture {
 protected:
  // Init takes the install folder, a null second argument and the updater's own version, which
  // ends up in m_strSelfVersion.
  bool Init() { return m_op.Init(m_folder.Wide(), nullptr, L"1.0.0.5"); }
  COpFile m_op;
};

}  // namespace

TEST_F(COpFileConfigTest, CompleteInstallationIsReadIntoTheObject) {
  // Only these two keys differ from the default configuration; the id 120, sub-id 3 and version
  // 7.2.1 checked below come from that default.
  WriteLiveUpdateCfg(
      {{"CONFIG_SYSTEM_UPGRADE_URL", "http://127.0.0.1:2/upgrade"}, {"STATUS_BAR_TEXT_COLOR", "FFFFFF"}});
  m_folder.Write("update.ini", "base package 1");
  // ReCheckTime=x shows that the download keys are kept as text, without any check that they are
  // numbers.
  m_folder.Write("InternalDownloadURL.ini",
                 "[DownloadURL]\r\nDefaultDownloadURL=http://127.0.0.1:3/\r\nDelayTipTime=60\r\nReCheckTime=x\r\n"
                 "SkipConfigSys=True\r\n");
  ASSERT_TRUE(Init());
  EXPECT_EQ(m_op.m_strInstallDir, m_folder.Wide());
  EXPECT_EQ(m_op.m_strSelfVersion, L"1.0.0.5");
  EXPECT_EQ(m_op.m_nProgressMsg, 2027u);
  EXPECT_EQ(m_op.m_strDialogWindowName, L"升级程序");
  EXPECT_EQ(m_op.m_strSystemUpgradeUrl, L"http://127.0.0.1:2/upgrade");
  EXPECT_EQ(m_op.m_strStatusBarTextColor, L"FFFFFF");
  EXPECT_EQ(m_op.m_strLiveUpdateId, L"120");
  EXPECT_EQ(m_op.m_strLiveUpdateSubId, L"3");
  EXPECT_EQ(m_op.m_strDefaultDownloadURL, L"http://127.0.0.1:3/");
  EXPECT_EQ(m_op.m_strDelayTipTime, L"60");
  EXPECT_EQ(m_op.m_strReCheckTime, L"x");
  EXPECT_EQ(m_op.m_strSkipConfigSys, L"True");
  EXPECT_EQ(m_op.m_nServerCheckMinutes, 20);
  // update.ini has content and the id is nonzero, so Init does not choose a full update; the
  // default TRADE_BIN_FILE is set, so the installation is not trade-only.
  EXPECT_FALSE(m_op.m_bFullUpdate);
  EXPECT_FALSE(m_op.m_bTradeOnly);
  // The version in the log joins LIVEUPDATE_VERSION with the sub-id in parentheses.
  EXPECT_TRUE(Logged("[INFO] [COpFile::ReadLiveUpdateCfgIni] 读取liveupdatecfg.ini配置项:版本=7.2.1(3)\r\n"));
}

// Each case blanks some required keys. The logged list follows a fixed key order, not the order of
// the changes, and every name ends with a semicolon. For example, blanking LIVEUPDATE_VERSION and
// OUTSIDE_DOWNLOAD_URL logs OUTSIDE_DOWNLOAD_URL;LIVEUPDATE_VERSION;.
TEST_F(COpFileConfigTest, MissingRequiredKeysAreListedInOrder) {
  struct Case {
    std::map<std::string, std::string> changes;
    const char* list;
  };
  const Case cases[] = {
      {{{"SPLASH_BMP_FILE", ""}, {"LIVEUPDATE_VERSION", ""}}, "SPLASH_BMP_FILE;LIVEUPDATE_VERSION;"},
      {{{"LIVEUPDATE_VERSION", ""}, {"OUTSIDE_DOWNLOAD_URL", ""}}, "OUTSIDE_DOWNLOAD_URL;LIVEUPDATE_VERSION;"},
      {{{"OUTSIDE_DOWNLOAD_URL", ""},
        {"BIN_FILE", ""},
        {"SPLASH_BMP_FILE", ""},
        {"LIVEUPDATE_DIALOG_WINDOW_NAME", ""},
        {"LIVEUPDATE_VERSION", ""}},
       "OUTSIDE_DOWNLOAD_URL;BIN_FILE;SPLASH_BMP_FILE;LIVEUPDATE_DIALOG_WINDOW_NAME;LIVEUPDATE_VERSION;"},
  };
  m_folder.Write("update.ini", "base");
  for (const Case& c : cases) {
    WriteLiveUpdateCfg(c.changes);
    // A fresh COpFile per case, so no value carries over from the previous failure.
    COpFile op;
    EXPECT_FALSE(op.Init(m_folder.Wide(), nullptr, L"1"));
    EXPECT_TRUE(
        Logged(std::string("[ERROR] [COpFile::ReadLiveUpdateCfgIni] 缺少关键配置项：") + c.list + ",退出升级\r\n"))
        << c.list;
    // Init fails only after reading, so the keys that were present are already stored.
    EXPECT_EQ(op.m_strLiveUpdateId, L"120") << "the values read stay in the object";
  }
}

// Without liveupdatecfg.ini, Init fails and logs the missing file; an empty folder path fails
// without writing any log line.
TEST_F(COpFileConfigTest, MissingConfigurationOrFolderFailsInit) {
  m_folder.Write("update.ini", "base");
  EXPECT_FALSE(Init());
  EXPECT_TRUE(Logged("[ERROR] [COpFile::ReadLiveUpdateCfgIni] liveupdatecfg.ini文件缺失\r\n"));

  // The log is saved here so the next call can be shown to add nothing.
  std::string before = Log();
  EXPECT_FALSE(m_op.Init(L"", nullptr, L"1"));
  EXPECT_EQ(Log(), before) << "an empty folder fails without a log line";
}

// The comparison is exact and case-sensitive: only upper-case TRUE turns m_bUpdateControl on.
TEST_F(COpFileConfigTest, UpdateControlIsOnOnlyForExactlyTRUE) {
  const std::pair<const char*, bool> cases[] = {
      {"TRUE", true}, {"true", false}, {"True", false}, {"1", false}, {"", false}};
  for (const auto& [value, on] : cases) {
    WriteLiveUpdateCfg({{"CONFIG_SYSTEM_UPDATE_CONTROL", value}});
    COpFile op;
    // ReadLiveUpdateCfgIni can be called on its own, on a default COpFile, with the file's full
    // path.
    op.ReadLiveUpdateCfgIni(m_folder.Wide() + L"\\config\\liveupdatecfg.ini");
    EXPECT_EQ(op.m_bUpdateControl, on) << value;
  }
}

// The gray-scale flag is true only for a well-formed file whose <config> holds IsGrayScaleUser
// with the text true in any case, after trimming spaces and tabs. Other words, two words, another
// tag, another root, cut-off XML or no file all give false.
TEST_F(COpFileConfigTest, GrayScaleUserIsTrueInAnyCaseAfterTrimming) {
  const std::pair<const char*, bool> cases[] = {
      {"<config><IsGrayScaleUser>  TRUE \t</IsGrayScaleUser></config>", true},
      {"<config><IsGrayScaleUser>true</IsGrayScaleUser></config>", true},
      {"<config><IsGrayScaleUser>yes</IsGrayScaleUser></config>", false},
      {"<config><IsGrayScaleUser>true false</IsGrayScaleUser></config>", false},
      {"<config><Other>true</Other></config>", false},
      {"<settings><IsGrayScaleUser>true</IsGrayScaleUser></settings>", false},
      {"<config><IsGrayScaleUser>true</IsGray", false},
      {nullptr, false},
  };
  WriteLiveUpdateCfg();
  std::wstring xml = m_folder.Wide() + L"\\config\\common_config.xml";
  for (const auto& [content, gray] : cases) {
    std::filesystem::remove(m_folder.Native("config/common_config.xml"));
    if (content) m_folder.Write("config/common_config.xml", content);
    // The flag is preset to the opposite of the expected value, so each case shows that the reader
    // writes false as well as true.
    m_op.m_bGrayScaleUser = !gray;
    m_op.ReadGrayScaleFlag(xml);
    EXPECT_EQ(m_op.m_bGrayScaleUser, gray) << (content ? content : "no file");
    // The request's line parameter follows the flag: gray for gray-scale users, release otherwise.
    EXPECT_EQ(m_op.CollectUrlParams().line, gray ? L"gray" : L"release");
  }
}

// Table of installations for IsResetVersion and Init. A reset is detected for a zero, negative,
// non-numeric or absent LIVEUPDATE_ID, or a missing, empty or unreadable update.ini. A reset
// normally becomes a full update that writes flag 2. A flag of 3 (installing) is kept and prevents
// the full update. An already stored flag of 2 gives no reset but still zeroes the id in memory.
TEST_F(COpFileConfigTest, ResetState) {
  struct Case {
    const char* name;
    const char* id;         // nullptr: key absent
    const char* updateIni;  // nullptr: file missing; "<dir>": a folder of that name
    int flagBefore;         // -1: no liveupdatecfg_ex.ini
    bool reset;
    const char* reason;  // the log line's ending, when reset
    bool fullUpdate;
    int flagAfter;
    const wchar_t* idInMemory;
  };
  const Case cases[] = {
      {"installed", "120", "base", -1, false, nullptr, false, 0, L"120"},
      {"id zero", "0", "base", -1, true, "LIVEUPDATE_ID == 0", true, 2, L"0"},
      {"id negative", "-7", "base", 0, true, "LIVEUPDATE_ID == 0", true, 2, L"0"},
      {"id not a number", "abc", "base", 1, true, "LIVEUPDATE_ID == 0", true, 2, L"0"},
      {"id absent", nullptr, "base", -1, true, "LIVEUPDATE_ID == 0", true, 2, L"0"},
      {"update.ini missing", "120", nullptr, -1, true, "update.ini不存在", true, 2, L"0"},
      {"update.ini empty", "120", "", -1, true, "update.ini不存在", true, 2, L"0"},
      {"update.ini unreadable", "120", "<dir>", -1, true, "update.ini不存在", true, 2, L"0"},
      {"interrupted install", "120", nullptr, 3, true, "update.ini不存在", false, 3, L"0"},
      {"pending full update", "120", "base", 2, false, nullptr, false, 2, L"0"},
  };
  for (const Case& c : cases) {
    // Each case gets its own installation, so files from one case never reach the next.
    CInstallFixture install;
    std::map<std::string, std::string> changes;
    // WriteLiveUpdateCfg removes a key given an empty value, which is how the absent-id case is
    // built.
    changes["LIVEUPDATE_ID"] = c.id ? c.id : "";
    install.WriteLiveUpdateCfg(changes);
    // A folder named update.ini exists on disk but cannot be read as a file.
    if (c.updateIni && std::string(c.updateIni) == "<dir>")
      std::filesystem::create_directories(install.m_folder.Native("update.ini"));
    else if (c.updateIni) install.m_folder.Write("update.ini", c.updateIni);
    if (c.flagBefore >= 0)
      install.m_folder.Write("config/liveupdatecfg_ex.ini",
                             "[LIVEUPDATE_CFG]\r\nLIVEUPDATE_FLAG=" + std::to_string(c.flagBefore) + "\r\n");

    COpFile op;
    // IsResetVersion is asked first on a fresh object to check its result alone; a separate Init
    // then acts on the same files.
    EXPECT_EQ(op.IsResetVersion(install.m_folder.Wide()), c.reset) << c.name;
    ASSERT_TRUE(op.Init(install.m_folder.Wide(), nullptr, L"1")) << c.name;
    EXPECT_EQ(op.m_bFullUpdate, c.fullUpdate) << c.name;
    EXPECT_EQ(ReadLiveUpdateFlag(install.m_folder.Wide()), c.flagAfter) << c.name;
    EXPECT_EQ(op.m_strLiveUpdateId, c.idInMemory) << c.name;
    if (c.reset) {
      EXPECT_TRUE(install.Logged(std::string("[ERROR] [COpFile::IsResetVersion] IsResetVersion检测到错误：") +
                                 c.reason + "\r\n"))
          << c.name;
    }
    // The full-update log line appears exactly when Init chooses the full update, and not for the
    // installing or already-pending cases.
    EXPECT_EQ(install.Logged("[ERROR] [COpFile::Init] 初始化版本号为0或者update.ini为空, 进行全量升级！\r\n"),
              c.fullUpdate)
        << c.name;
  }
}

TEST_F(COpFileConfigTest, ValuesAreCutTo1023Characters) {
  std::string longUrl = "http://" + std::string(1500, 'u');
  WriteLiveUpdateCfg({{"OUTSIDE_DOWNLOAD_URL", longUrl}});
  m_folder.Write("update.ini", "base");
  ASSERT_TRUE(Init());
  EXPECT_EQ(m_op.m_strOutsideDownloadUrl, win32::Utf8ToWide(longUrl.substr(0, 1023)));
}

// An empty TRADE_BIN_FILE alone is enough to make the installation trade-only.
TEST_F(COpFileConfigTest, EmptyTradeBinFileMakesATradeOnlyInstallation) {
  WriteLiveUpdateCfg({{"TRADE_BIN_FILE", ""}});
  m_folder.Write("update.ini", "base");
  ASSERT_TRUE(Init());
  EXPECT_TRUE(m_op.m_bTradeOnly);
}

// CollectUrlParams reads the user and device ids from files on each call. Missing files give empty
// values and one log line each, and the next call picks up files written later. Braces are removed
// from the owner id, so {9F3A{77}-B2} becomes 9F3A77-B2. appKey comes from
// CONFIG_SYSTEM_CLIENT_TYPE and appVersionName from the configured version.
TEST_F(COpFileConfigTest, RequestValuesComeFromTheInstallationFiles) {
  WriteLiveUpdateCfg({{"CONFIG_SYSTEM_CLIENT_TYPE", "orb7"}});
  m_folder.Write("update.ini", "base");
  ASSERT_TRUE(Init());

  UpgradeRequestParams missing = m_op.CollectUrlParams();
  EXPECT_EQ(missing.userId, L"");
  EXPECT_EQ(missing.deviceId, L"");
  EXPECT_TRUE(Logged("[ERROR] [GetLastUser] lastuser.ini文件缺失\r\n"));
  EXPECT_TRUE(Logged("[ERROR] [GetInstallid] USEROWNERID.ini文件缺失\r\n"));

  m_folder.Write("config/user/lastuser.ini", "[config]\r\nname=张三\r\n");
  m_folder.Write("USEROWNERID.ini", "[config]\r\nownerId={9F3A{77}-B2}\r\n");
  UpgradeRequestParams params = m_op.CollectUrlParams();
  EXPECT_EQ(params.userId, L"张三");
  EXPECT_EQ(params.deviceId, L"9F3A77-B2");
  EXPECT_EQ(params.appVersionName, L"7.2.1");
  EXPECT_EQ(params.appKey, L"orb7");
  EXPECT_EQ(params.line, L"release");
}
