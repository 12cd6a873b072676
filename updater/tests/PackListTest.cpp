// Package lists: reading them, the forced list's validity, the choice between the full
// package and the chain of patches, the staged roll-out and the package base address.
#include "BasePackageId.h"
#include "CNet.h"
#include "updater/tests/PackFixture.h"

namespace {

using packtest::ListedPack;
using packtest::ListXml;
using packtest::PackFixture;
using PackList = PackFixture;

// A 32-digit hex value used as every package's md5; nothing here downloads the packages, so only
// its form matters.
const char kMd5[] = "00112233445566778899AABBCCDDEEFF";

// Root attributes for a list on the installation's build line "orb7_release" with VERSION_ID
// 7.3.0. `more` is appended raw.
std::string Root(const std::string& id, const std::string& subId, const std::string& more = "") {
  return "build_option=\"orb7_release\" VERSION_ID=\"7.3.0\" LIVEUPDATE_ID=\"" + id + "\" LIVEUPDATE_SUB_ID=\"" +
         subId + "\" " + more;
}

// Keeps the list order, so comparisons also check the order in which packages were chosen.
std::vector<std::wstring> Names(const std::vector<PackInfo>& packs) {
  std::vector<std::wstring> names;
  for (const PackInfo& p : packs) names.push_back(p.name);
  return names;
}

TEST_F(PackList, ReadingAList) {
  struct Case {
    const char* what;
    std::string xml;
    bool valid;
    size_t packs = 0;
  };
  // clang-format off
  const Case cases[] = {
      {"two packages", ListXml(Root("121", "0"), {{"full", 10, kMd5, ""}, {"p0a1", 0, kMd5, ""}}), true, 2},
      {"comments and text are no packages",
       "<ServicePacksNum LIVEUPDATE_ID=\"1\"><!-- c --> text <full size=\"1\" md5=\"ab\"/></ServicePacksNum>", true, 1},
      {"no package", ListXml(Root("121", "0"), {}), false},
      {"negative size", ListXml(Root("121", "0"), {{"full", 10, kMd5, ""}, {"p0a1", -1, kMd5, ""}}), false},
      {"empty md5", ListXml(Root("121", "0"), {{"full", 10, "", ""}}), false},
      {"name with ..", ListXml(Root("121", "0"), {{"full..zip", 10, kMd5, ""}}), false},
      {"name with a colon", ListXml(Root("121", "0"), {{"a:full", 10, kMd5, ""}}), false},
      {"name outside ASCII", ListXml(Root("121", "0"), {{"全量", 10, kMd5, ""}}), false},
      {"other root", "<Packs><full size=\"1\" md5=\"ab\"/></Packs>", false},
      {"not XML", "<ServicePacksNum", false},
      // Ids become INI values: only plain numbers; no text of the list may break a line.
      {"negative sub id", ListXml(Root("121", "-1"), {{"full", 10, kMd5, ""}}), true, 1},
      {"id with a line break", ListXml(Root("121&#13;&#10;OUTSIDE_DOWNLOAD_URL=http://elsewhere", "0"),
                                        {{"full", 10, kMd5, ""}}), false},
      {"id not a number", ListXml(Root("12a", "0"), {{"full", 10, kMd5, ""}}), false},
      {"sub id with a line break", ListXml(Root("121", "0&#10;[added]"), {{"full", 10, kMd5, ""}}), false},
      {"version with a line break",
       ListXml("build_option=\"orb7_release\" VERSION_ID=\"7.3.0&#10;x=1\" LIVEUPDATE_ID=\"121\" LIVEUPDATE_SUB_ID=\"0\"",
               {{"full", 10, kMd5, ""}}), false},
      {"md5 with a line break", ListXml(Root("121", "0"), {{"full", 10, "ab&#13;cd", ""}}), false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file ListPath names, written through the native folder path.
    WriteFile(m_root + "/inst/update/servicepacksNum.xml", c.xml);
    PacksHeader header;
    // With both flags false only the ids and packages are read.
    EXPECT_EQ(m_work->m_opFile.ParsePacksXml(ListPath(), header, false, false), c.valid);
    if (c.valid) {
      EXPECT_EQ(header.packs.size(), c.packs);
    }
  }
  // An empty file is refused too.
  WriteInst("update/servicepacksNum.xml", "");
  PacksHeader header;
  EXPECT_FALSE(m_work->m_opFile.ParsePacksXml(ListPath(), header, false, false));
}

TEST_F(PackList, ForceAttributesOnlyWhenAsked) {
  WriteInst("update/servicepacksNum.xml",
            ListXml(Root("121", "2", "FORCE_RENAMEDATAKEY_REPEATCRASH=\"k7\" LIVEUPDATE_PERCENTCONTROL=\"30\""),
                    {{"full", 10, kMd5, "force=\"2\" FORCE_RENAMEDATAKEY=\"data7\""}}));
  PacksHeader header;
  ASSERT_TRUE(m_work->m_opFile.ParsePacksXml(ListPath(), header, false, false));
  // With both flags false the package's force attributes read as defaults and the root's force key
  // is not written to liveupdatecfg_ex.ini.
  EXPECT_EQ(header.packs[0].force, 0);
  EXPECT_EQ(header.packs[0].forceRenameDataKey, L"");
  EXPECT_EQ(CfgEx(L"LIVEUPDATE_FORCEACTION", L"FORCE_RENAMEDATAKEY_REPEATCRASH"), L"");

  // A force key with a line break refuses the list, and nothing is written.
  WriteInst("update/servicepacksNum.xml",
            ListXml(Root("121", "2", "FORCE_RENAMEDATAKEY_REPEATCRASH=\"k7&#13;&#10;[added]&#10;x=1\""),
                    {{"full", 10, kMd5, "FORCE_RENAMEDATAKEY=\"data7\""}}));
  // A line break in the root's force key refuses the whole list before anything reaches
  // liveupdatecfg_ex.ini.
  EXPECT_FALSE(m_work->m_opFile.ParsePacksXml(ListPath(), header, true, true));
  EXPECT_EQ(CfgEx(L"LIVEUPDATE_FORCEACTION", L"FORCE_RENAMEDATAKEY_REPEATCRASH"), L"");
  WriteInst("update/servicepacksNum.xml",
            ListXml(Root("121", "2", "FORCE_RENAMEDATAKEY_REPEATCRASH=\"k7\" LIVEUPDATE_PERCENTCONTROL=\"30\""),
                    {{"full", 10, kMd5, "force=\"2\" FORCE_RENAMEDATAKEY=\"data7&#10;\""}}));
  // A line break in a package's FORCE_RENAMEDATAKEY refuses the list too, with only the third flag
  // set.
  EXPECT_FALSE(m_work->m_opFile.ParsePacksXml(ListPath(), header, true, false));
  WriteInst("update/servicepacksNum.xml",
            ListXml(Root("121", "2", "FORCE_RENAMEDATAKEY_REPEATCRASH=\"k7\" LIVEUPDATE_PERCENTCONTROL=\"30\""),
                    {{"full", 10, kMd5, "force=\"2\" FORCE_RENAMEDATAKEY=\"data7\""}}));

  // With both flags set every attribute is read and the root key is written.
  ASSERT_TRUE(m_work->m_opFile.ParsePacksXml(ListPath(), header, true, true));
  EXPECT_EQ(header.buildOption, L"orb7_release");
  EXPECT_EQ(header.versionId, L"7.3.0");
  EXPECT_EQ(header.liveUpdateId, L"121");
  EXPECT_EQ(header.liveUpdateSubId, L"2");
  EXPECT_EQ(header.percentControl, L"30");
  EXPECT_EQ(header.packs[0].name, L"full");
  EXPECT_EQ(header.packs[0].size, 10);
  EXPECT_EQ(header.packs[0].md5, L"00112233445566778899AABBCCDDEEFF");
  EXPECT_EQ(header.packs[0].force, 2);
  EXPECT_EQ(header.packs[0].forceRenameDataKey, L"data7");
  EXPECT_EQ(CfgEx(L"LIVEUPDATE_FORCEACTION", L"FORCE_RENAMEDATAKEY_REPEATCRASH"), L"k7");
}

// The forced list is used when it names one or two packages of a real id; otherwise the
// normal list is fetched, and the forced list's root keys are written all the same.
TEST_F(PackList, ForcedListOrNormalList) {
  const ListedPack full{"full", 10, kMd5, ""}, p1{"p01", 5, kMd5, ""}, p2{"p02", 5, kMd5, ""};
  struct Case {
    const char* what;
    std::string forced;  // empty: not on the server
    PackListFetch result;
  };
  const std::string key = "FORCE_RENAMEDATAKEY_REPEATCRASH=\"crash1\"";
  // The forced list wins only with one or two packages and a non-zero id. Otherwise, including
  // when it is absent, the normal list with id 122 is used.
  const Case cases[] = {
      {"no packages", ListXml(Root("121", "0", key), {}), PackListFetch_Normal},
      {"one package", ListXml(Root("121", "0", key), {full}), PackListFetch_Forced},
      {"two packages", ListXml(Root("121", "0", key), {full, p1}), PackListFetch_Forced},
      {"three packages", ListXml(Root("121", "0", key), {full, p1, p2}), PackListFetch_Normal},
      {"id 0", ListXml(Root("0", "0", key), {full}), PackListFetch_Normal},
      {"not served", "", PackListFetch_Normal},
  };
  Serve("/packs/servicepacksNum.xml", ListXml(Root("122", "0"), {full, p1, p2}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no forced list on the server, no liveupdatecfg_ex.ini and an empty
    // log.
    std::filesystem::remove(m_root + "/srv/packs/force_servicepack.xml");
    RemoveInst("config/liveupdatecfg_ex.ini");
    ClearLog();
    if (!c.forced.empty()) Serve("/packs/force_servicepack.xml", c.forced);
    CNet net;
    // Starts as "stale" to show FetchPacksList clears it in every case.
    std::wstring resolved = L"stale";
    EXPECT_EQ(m_work->FetchPacksList(net, WideUrl("/packs"), ListPath(), resolved), c.result);
    EXPECT_EQ(resolved, L"");
    PacksHeader header;
    ASSERT_TRUE(m_work->m_opFile.ParsePacksXml(ListPath(), header, false, false));
    // The id of the file left at ListPath shows which list was kept.
    EXPECT_EQ(header.liveUpdateId, c.result == PackListFetch_Forced ? L"121" : L"122");
    if (!c.forced.empty()) {
      // The forced list's root key is written even when its packages are rejected.
      EXPECT_EQ(CfgEx(L"LIVEUPDATE_FORCEACTION", L"FORCE_RENAMEDATAKEY_REPEATCRASH"), L"crash1");
      EXPECT_TRUE(Logged(c.result == PackListFetch_Forced ? "force_servicepack.xml有效"
                                                          : "force_servicepack.xml下载成功，下载包信息无效"));
    }
  }
  std::filesystem::remove(m_root + "/srv/packs/servicepacksNum.xml");
  CNet net;
  std::wstring resolved;
  // With neither list on the server the fetch fails.
  EXPECT_EQ(m_work->FetchPacksList(net, WideUrl("/packs"), ListPath(), resolved), PackListFetch_Failed);
}

TEST_F(PackList, FullPackageOrChain) {
  const std::string marker = "[update]\r\nversion=7.2.1\r\n";
  WriteInst("update.ini", marker);
  // The base package name the installation's update.ini leads to, used as one entry of the chain.
  const std::string base = win32::WideToUtf8(GetBasePackageId(InstallDir() + L"\\update.ini"));
  const std::string percentZero = "LIVEUPDATE_PERCENTCONTROL=\"0\"";  // refuses any roll-out check
  struct Case {
    const char* what;
    std::string installedId, installedSubId;
    std::string root;
    std::vector<ListedPack> packs;
    bool forced;
    bool need;
    std::vector<std::wstring> chosen;
    const char* logged;
    bool removeMarker = false;
  };
  const ListedPack full{"full", 1000, kMd5, "FORCE_RENAMEDATAKEY=\"data9\""}, p1{base, 300, kMd5, ""},
      p0{"p0000", 300, kMd5, ""};
  auto patch = [](const char* name, long long size) { return ListedPack{name, size, kMd5, ""}; };
  // Chain after the base: p2 700 + p3 799 = 1499, below 1.5 × full 1000 = 1500, so the patches
  // win. At p3 800 the sum reaches 1500 and the full package is chosen instead.
  const std::vector<ListedPack> chain = {full, p0, p1, patch("p2", 700), patch("p3", 799)};
  // clang-format off
  const Case cases[] = {
      {"forced, same id", "120", "3", Root("120", "9"), {full, p1}, true, false, {}, "客户端版本已经是最新的 120->120"},
      {"forced, other id", "120", "3", Root("119", "0"), {full, p1}, true, true, {L"full"}, "属性落盘 FORCE_RENAMEDATAKEY=data9"},
      {"other build line", "120", "3", "build_option=\"orb7_beta\" LIVEUPDATE_ID=\"121\"", {full}, false, false, {},
       "LIVEUPDATE_VERSION不匹配 orb7_release->orb7_beta"},
      {"online id 0", "120", "3", Root("0", "0"), {full}, false, false, {}, "线上配置版本号错误 LIVEUPDATE_ID=0"},
      {"online id not a number", "120", "3", Root("abc", "0"), {full}, false, false, {}, "解析servicepacksNum.xml文件失败"},
      {"online id older", "120", "3", Root("119", "9"), {full}, false, false, {}, "客户端版本已经是最新的 120->119"},
      {"sub id step, no roll-out check", "100", "2", Root("100", "3", percentZero), chain, false, true, {L"p2", L"p3"},
       "准备升级信息 100(2)->100(3)"},
      {"same sub id", "100", "2", Root("100", "2"), chain, false, false, {}, "客户端版本已经是最新的:SubID 100(2)->100(2)"},
      {"negative installed sub id", "100", "-1", Root("100", "3"), chain, false, false, {},
       "客户端本地配置或线上配置子版本存在负值，请检查:SubID 100(-1)->100(3)"},
      {"installed id 0", "0", "0", Root("121", "0", percentZero), chain, false, true, {L"full"},
       "需全量升级(liveupdatecfg.ini内版本号<=0). nOldId=0,nNewID=121, strMd5=p"},
      {"no update.ini", "120", "3", Root("120", "4"), chain, false, true, {L"full"},
       "需全量升级(计算update.ini的md5为空或update.ini不存在).", true},
      {"chain below 1.5 times", "120", "3", Root("120", "4"), chain, false, true, {L"p2", L"p3"}, "准备升级信息"},
      {"chain at 1.5 times", "120", "3", Root("120", "4"), {full, p1, patch("p2", 700), patch("p3", 800)}, false, true,
       {L"full"}, "准备升级信息"},
      {"single precision limit", "120", "3", Root("120", "4"),
       {{"full", 1001, kMd5, ""}, p1, patch("p2", 1501)}, false, true, {L"p2"}, "准备升级信息"},
      {"single precision limit reached", "120", "3", Root("120", "4"),
       {{"full", 1001, kMd5, ""}, p1, patch("p2", 1502)}, false, true, {L"full"}, "准备升级信息"},
      {"base is the last entry", "120", "3", Root("120", "4"), {full, p0, p1}, false, false, {},
       "基准包已经是最新的,无需更新!"},
      {"base not listed", "120", "3", Root("120", "4"), {full, p0}, false, true, {L"full"},
       "全量升级(未找到md5对应的基准包)"},
      {"base names the full package only", "120", "3", Root("120", "4"), {{base, 1000, kMd5, ""}}, false, true, {L""},
       "全量升级(未找到md5对应的基准包)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteInst("update.ini", marker);
    RemoveInst("config/liveupdatecfg_ex.ini");
    // WriteInstallation builds a fresh update work that reads the changed ids.
    WriteInstallation({{"LIVEUPDATE_ID", c.installedId}, {"LIVEUPDATE_SUB_ID", c.installedSubId}});
    // Removal comes after WriteInstallation, which recreates a missing update.ini.
    if (c.removeMarker) RemoveInst("update.ini");
    ClearLog();
    // Any roll-out draw returns 1, so a share of 1 or more admits.
    m_work->m_opFile.m_drawRolloutThreshold = [] { return 1; };
    WriteInst("update/servicepacksNum.xml", ListXml(c.root, c.packs));

    std::vector<PackInfo> packs;
    std::pair<long long, long long> online, installed;
    std::wstring versionId;
    EXPECT_EQ(m_work->m_opFile.GetNeedPackFiles(ListPath(), InstallDir() + L"\\update.ini", packs, online, installed,
                                                c.forced, versionId),
              c.need);
    std::vector<std::wstring> chosen = c.chosen;
    // Replaces the placeholder with the base's real name.
    if (chosen == std::vector<std::wstring>{L""}) chosen = {win32::Utf8ToWide(base)};
    EXPECT_EQ(Names(packs), chosen);
    // The installed id is read back as configured in every case.
    EXPECT_EQ(installed.first, std::stoll(c.installedId));
    EXPECT_TRUE(Logged(c.logged)) << Log();
  }
}

TEST_F(PackList, IdsAndVersionOfTheList) {
  WriteInst("update/servicepacksNum.xml", ListXml(Root("121", "5"), {{"full", 10, kMd5, ""}}));
  std::vector<PackInfo> packs;
  std::pair<long long, long long> online, installed;
  std::wstring versionId;
  m_work->m_opFile.m_drawRolloutThreshold = [] { return 1; };
  ASSERT_TRUE(m_work->m_opFile.GetNeedPackFiles(ListPath(), InstallDir() + L"\\update.ini", packs, online, installed,
                                                false, versionId));
  EXPECT_EQ(online, std::make_pair(121LL, 5LL));
  // 120 and 3 are the ids the fixture's installation is written with.
  EXPECT_EQ(installed, std::make_pair(120LL, 3LL));
  EXPECT_EQ(versionId, L"7.3.0");
}

// An installation takes a version whose share is p percent when its threshold for that
// package id is p or less; the threshold is drawn once per id and remembered.
TEST_F(PackList, StagedRollOut) {
  struct Case {
    const char* what;
    std::wstring percent;
    std::wstring remembered;  // LIVEUPDATE_VERSIONPERCENT before
    bool admitted;
    std::wstring rememberedAfter;
    const char* logged;
  };
  // Remembered values have the form "id:threshold", and a threshold counts only for the same id.
  // Shares outside 0 to 100 and an empty share skip the check, remembering nothing. Text such as
  // "abc" reads as 0. A remembered 0 or out-of-range threshold admits. Ids are compared as text,
  // so "0500" is not "500" and a new draw is made.
  const Case cases[] = {
      {"no share given", L"", L"", true, L"", "线上配置字段%无效，无需校验百分比"},
      {"0 draws and refuses", L"0", L"", false, L"500:37", "新建阈值37% 超过线上值0%，暂缓升级。"},
      {"100 admits", L"100", L"", true, L"500:37", "新建阈值37%未超过线上值100%，准备升级。"},
      {"share equal to the draw", L"37", L"", true, L"500:37", "准备升级"},
      {"101 is out of range", L"101", L"", true, L"", "线上配置百分比101%无效，无需校验百分比"},
      {"-1 is out of range", L"-1", L"", true, L"", "线上配置百分比-1%无效"},
      {"non-numeric reads as 0", L"abc", L"", false, L"500:37", "暂缓升级"},
      {"remembered 0 admits", L"0", L"500:0", true, L"500:0", "本地阈值为0%，准备升级。"},
      {"remembered above the share", L"50", L"500:60", false, L"500:60", "升级阈值60% 超过线上值50%，暂缓升级。"},
      {"share raised to the threshold", L"60", L"500:60", true, L"500:60", "升级阈值60% 未超过线上值60%，准备升级。"},
      {"remembered out of range admits", L"10", L"500:250", true, L"500:250", "升级阈值250% 未超过线上值10%"},
      {"another id draws again", L"40", L"499:10", true, L"500:37", "新建阈值37%未超过线上值40%"},
      {"id compared as text", L"40", L"0500:90", true, L"500:37", "新建阈值37%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh installation per case, with the remembered value set or left out.
    WriteInstallation({{"LIVEUPDATE_VERSIONPERCENT", win32::WideToUtf8(c.remembered)}});
    ClearLog();
    int draws = 0;
    // Counts draws and always draws 37.
    m_work->m_opFile.m_drawRolloutThreshold = [&draws] { return ++draws, 37; };
    PacksHeader header;
    header.liveUpdateId = L"500";
    header.percentControl = c.percent;
    EXPECT_EQ(m_work->m_opFile.IsLegalInPercentControl(header), c.admitted);
    EXPECT_EQ(m_work->m_opFile.m_strVersionPercent, c.rememberedAfter);
    // The remembered value is both in the member and in liveupdatecfg.ini, and in neither when
    // empty.
    EXPECT_EQ(ReadInst("config/liveupdatecfg.ini")
                      .find("LIVEUPDATE_VERSIONPERCENT=" + win32::WideToUtf8(c.rememberedAfter)) != std::string::npos,
              !c.rememberedAfter.empty());
    // Exactly one draw when a new threshold for id 500 is remembered, none otherwise.
    EXPECT_EQ(draws, c.rememberedAfter == L"500:37" ? 1 : 0);
    EXPECT_TRUE(Logged(c.logged)) << Log();
  }
}

// No stub here, so the real draw is used.
TEST_F(PackList, RandomDrawStaysWithinOneToHundred) {
  PacksHeader header;
  header.liveUpdateId = L"501";
  header.percentControl = L"100";
  EXPECT_TRUE(m_work->m_opFile.IsLegalInPercentControl(header));
  const std::wstring remembered = m_work->m_opFile.m_strVersionPercent;
  // rfind at position 0 checks that the remembered value starts with "501:".
  ASSERT_EQ(remembered.rfind(L"501:", 0), 0u);
  const int threshold = std::stoi(remembered.substr(4));
  EXPECT_GE(threshold, 1);
  EXPECT_LE(threshold, 100);
}

TEST_F(PackList, PackageBaseAddress) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> config;
    std::string defaultUrl;  // InternalDownloadURL.ini DefaultDownloadURL
    bool gray;
    bool oldLogic;
    std::wstring granted;
    std::wstring target;
    std::wstring base;
  };
  const std::map<std::string, std::string> beta = {{"OUTSIDE_DOWNLOAD_URL_BETA", "http://beta.example.test"}};
  const std::map<std::string, std::string> noControl = {{"CONFIG_SYSTEM_UPDATE_CONTROL", "FALSE"}};
  // clang-format off
  const Case cases[] = {
      {"target on the down address", {}, "", false, false, L"", L"orb7/7.3.0/release", WideUrl("/packs") + L"/orb7/7.3.0/release"},
      {"target on the granted path", {}, "", false, false, L"http://granted.example.test", L"orb7/stable/release",
       L"http://granted.example.test/orb7/stable/release"},
      {"no target", {}, "", false, false, L"", L"", WideUrl("/outside")},
      {"no update control", noControl, "", false, false, L"", L"orb7/7.3.0/release", WideUrl("/outside")},
      {"old update logic", {}, "", false, true, L"", L"orb7/7.3.0/release", WideUrl("/outside")},
      {"default download URL first", beta, "http://default.example.test", true, false, L"", L"",
       L"http://default.example.test"},
      {"gray user on the beta address", beta, "", true, false, L"", L"", L"http://beta.example.test"},
      {"gray user without a beta address", {}, "", true, false, L"", L"", WideUrl("/outside")},
      {"beta address for others ignored", beta, "", false, false, L"", L"", WideUrl("/outside")},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three files are rewritten for every case, so no setting carries over.
    WriteInst("InternalDownloadURL.ini", "[DownloadURL]\r\nDefaultDownloadURL=" + c.defaultUrl + "\r\n");
    WriteInst("config/common_config.xml",
              std::string("<config><IsGrayScaleUser>") + (c.gray ? "true" : "false") + "</IsGrayScaleUser></config>");
    WriteInst("config/Template/free/commonConfig.view.txt",
              std::string(R"({"keyValueConfig":{"g":[{"key":"SwitchToOldUpdateLogic","value":)") +
                  (c.oldLogic ? "true" : "false") + "}]}}");
    WriteInstallation(c.config);
    // Set after WriteInstallation, whose fresh update work would otherwise drop it.
    m_work->m_opFile.m_strGrantedDownloadPath = c.granted;
    EXPECT_EQ(m_work->m_opFile.ChoosePacksBaseUrl(c.target), c.base);
  }
}

}  // namespace
