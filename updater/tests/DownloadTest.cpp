// Package and list downloads against the testbed's package server: reuse of complete
// archives, resume of partial ones, the one retry, the size and digest checks, cancel, and
// the name-resolution fallback.
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>

#include "CNet.h"
#include "ProgressWindow.h"
#include "UpdateMessages.h"
#include "testsupport/ScopedEnv.h"
#include "updater/tests/PackFixture.h"

namespace {

using packtest::Md5Of;
using packtest::PackFixture;

class Download : public PackFixture {
 protected:
  void SetUp() override {
    PackFixture::SetUp();
    // The pass targets another package than the installed one, so its stamp is recorded.
    m_work->m_opFile.m_strTargetVersion = "121";
    m_work->m_opFile.m_strInstalledVersion = "120";
  }
  void TearDown() override {
    m_path.reset();
    PackFixture::TearDown();
  }

  // A package served under /packs as name + ".zip"; its list entry.
  PackInfo Package(const std::string& name, size_t size, unsigned seed) {
    m_content[name] = Bytes(size, seed);
    Serve("/packs/" + name + ".zip", m_content[name]);
    return {win32::Utf8ToWide(name), static_cast<int32_t>(size), win32::Utf8ToWide(Md5Of(m_content[name])), 0, L""};
  }
  std::string Archive(const std::string& name) const { return ReadInst("update/" + name + ".zip"); }
  // clang-format off
  void PutArchive(const std::string& name, const std::string& bytes) const { WriteInst("update/" + name + ".zip", bytes); }
  std::wstring ArchivePath(const std::string& name) const { return UpdateDir() + L"\\" + win32::Utf8ToWide(name) + L".zip"; }

  bool Fetch(const std::vector<PackInfo>& packs, const std::wstring& base = L"", const std::wstring& resolved = L"") {
    CNet net;
    // clang-format on
    m_archives.clear();
    return m_work->DowndloadZipFiles(net, resolved, base.empty() ? WideUrl("/packs") : base, UpdateDir(), packs,
                                     m_archives, L"7.3.0.121");
  }

  // A stand-in nslookup first on PATH that records its arguments and prints `answer`.
  void StandInNslookup(const std::string& answer) {
    const std::string dir = m_root + "/bin";
    WriteFile(dir + "/answer", answer);
    WriteFile(dir + "/nslookup", "#!/bin/sh\necho \"$@\" >> '" + dir + "/args'\ncat '" + dir + "/answer'\n");
    chmod((dir + "/nslookup").c_str(), 0755);
    std::filesystem::remove(dir + "/args");
    if (!m_path) m_path = std::make_unique<testsupport::CScopedEnv>("PATH", dir + ":" + std::getenv("PATH"));
  }
  bool NslookupRan() const { return std::filesystem::exists(m_root + "/bin/args"); }

  std::map<std::string, std::string> m_content;
  std::vector<std::wstring> m_archives;
  std::unique_ptr<testsupport::CScopedEnv> m_path;  // a stand-in nslookup first on PATH
};

TEST_F(Download, PatchesAreFetchedCheckedAndAnnounced) {
  const std::vector<PackInfo> packs = {Package("p1", 3000, 1), Package("p2", 5000, 2)};
  ASSERT_TRUE(Fetch(packs));
  EXPECT_EQ(m_archives, (std::vector<std::wstring>{ArchivePath("p1"), ArchivePath("p2")}));
  EXPECT_EQ(Archive("p1"), m_content["p1"]);
  EXPECT_EQ(Archive("p2"), m_content["p2"]);
  EXPECT_EQ(m_work->m_statuses, (std::vector<std::wstring>{L"准备升级文件[1]...", L"准备升级文件[2]..."}));
  EXPECT_EQ(CfgEx(L"LIVEUPDATE_PACKAGESTATE", L"DOWNFINISH_FLAG"), L"7.3.0.121");
  EXPECT_EQ(CfgEx(L"LIVEUPDATE_PACKAGESTATE", L"DOWNFINISH_MSG_FLAG"), L"7.3.0.121");
  EXPECT_EQ(m_work->m_downFinishPosts, 1);
  EXPECT_TRUE(Logged("下载安装包成功！写入DOWNFINISH_MSG_FLAG=7.3.0.121"));
}

TEST_F(Download, FullPackageNamedWithItsExtension) {
  const std::string content = Bytes(4000, 3);
  Serve("/packs/orb7_full.zip", content);
  const PackInfo full{L"orb7_full.zip", 4000, win32::Utf8ToWide(Md5Of(content)), 0, L""};
  ASSERT_TRUE(Fetch({full}));
  EXPECT_EQ(m_archives, std::vector<std::wstring>{UpdateDir() + L"\\orb7_full.zip"});
  EXPECT_EQ(ReadInst("update/orb7_full.zip"), content);
  EXPECT_EQ(m_work->m_statuses, std::vector<std::wstring>{L"准备全量更新，请稍候..."});
  EXPECT_EQ(Requests("/packs/orb7_full.zip", 1).size(), 1u);
}

TEST_F(Download, CompleteArchivesAreNotFetchedAgain) {
  const std::vector<PackInfo> packs = {Package("p1", 3000, 1), Package("p2", 5000, 2)};
  PutArchive("p1", m_content["p1"]);
  PutArchive("p2", m_content["p2"]);
  ASSERT_TRUE(Fetch(packs));
  EXPECT_EQ(m_archives.size(), 2u);
  EXPECT_TRUE(Requests("/packs/p1.zip", 0, true).empty());
  EXPECT_TRUE(Requests("/packs/p2.zip", 0, true).empty());
  EXPECT_EQ(CfgEx(L"LIVEUPDATE_PACKAGESTATE", L"DOWNFINISH_FLAG"), L"");
  EXPECT_EQ(m_work->m_downFinishPosts, 0);
  EXPECT_TRUE(Logged("本地已存在:" + Url("/packs/p1.zip")));

  // An archive of the right length but the wrong content is replaced.
  PutArchive("p2", Bytes(5000, 99));
  ASSERT_TRUE(Fetch(packs));
  EXPECT_TRUE(Logged("[WARN] [CUpdateDlg::DowndloadZipFiles] 本地文件md5校验失败:" + Url("/packs/p2.zip")));
  EXPECT_EQ(Archive("p2"), m_content["p2"]);
  EXPECT_EQ(m_work->m_downFinishPosts, 1);
}

// What a partial archive left by an earlier pass becomes.
TEST_F(Download, PartialArchives) {
  struct Case {
    const char* what;
    std::string partial;  // on disk before the call
    std::string served;   // the server's file
    std::string script;   // scripted misbehaviour, empty: none
    bool ok;
    std::vector<std::string> ranges;  // Range header of each GET, in order
    const char* logged;
    bool kept;  // the archive is on disk after the call
  };
  const std::string content = Bytes(10000, 7);
  const std::string cutTwice = R"({"rules":[{"path":"/packs/p1.zip","times":2,"cut_after":1000}]})";
  // clang-format off
  const Case cases[] = {
      {"resumed", content.substr(0, 3000), content, "", true, {"bytes=3000-"}, "下载文件:", true},
      {"resumed onto foreign bytes", Bytes(3000, 8), content, "", false, {"bytes=3000-"}, "校验文件md5失败:", false},
      {"resumed transfer cut, fetched again", content.substr(0, 3000), content, cutTwice, true, {"bytes=3000-", ""},
       "重试下载:", true},
      // A wrong length leaves the archive for the next pass.
      {"resumed short of the listed length, fetched once more", content.substr(0, 3000), content.substr(0, 9000), "",
       false, {"bytes=3000-", ""}, "文件大小不一致:落盘文件大小:9000,升级配置内文件大小:10000", true},
      // Bytes past the listed size are no part of the archive: the transfer stops there.
      {"server's file longer than listed: stopped and removed", content.substr(0, 3000), content + "tail", "", false,
       {"bytes=3000-", ""}, "[ERROR] [CNet::Download] 文件超出大小上限10000字节", false},
  };
  // clang-format on
  const PackInfo pack{L"p1", 10000, win32::Utf8ToWide(Md5Of(content)), 0, L""};
  size_t seen = 0;  // requests of the earlier cases
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve("/packs/p1.zip", c.served);
    ASSERT_TRUE(m_server->SetScript(c.script.empty() ? R"({"rules":[]})" : c.script));
    PutArchive("p1", c.partial);
    ClearLog();
    EXPECT_EQ(Fetch({pack}), c.ok);
    const std::vector<Json::Value> gets = Requests("/packs/p1.zip", seen + c.ranges.size());
    std::vector<std::string> ranges;
    for (size_t i = seen; i < gets.size(); ++i) ranges.push_back(gets[i]["range"].asString());
    seen = gets.size();
    EXPECT_EQ(ranges, c.ranges);
    EXPECT_TRUE(Logged(c.logged)) << Log();
    if (c.ok) {
      EXPECT_EQ(Archive("p1"), content);
    }
    EXPECT_EQ(ExistsInst("update/p1.zip"), c.kept);
  }
}

// Once a package needed the retry, the rest of the call starts from scratch and has no retry.
TEST_F(Download, NoRetryAfterTheFirst) {
  const std::vector<PackInfo> packs = {Package("p1", 6000, 1), Package("p2", 6000, 2)};
  PutArchive("p1", m_content["p1"].substr(0, 1000));
  PutArchive("p2", m_content["p2"].substr(0, 1000));
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/packs/p1.zip","times":2,"cut_after":100},)"
                                  R"({"path":"/packs/p2.zip","times":1,"status":503}]})"));
  EXPECT_FALSE(Fetch(packs));
  const auto p2 = Requests("/packs/p2.zip", 1);
  ASSERT_EQ(p2.size(), 1u);
  EXPECT_EQ(p2[0]["range"].asString(), "");
  EXPECT_EQ(Archive("p1"), m_content["p1"]);
  EXPECT_TRUE(Logged("[ERROR] [CUpdateDlg::DowndloadZipFiles] 下载失败:" + Url("/packs/p2.zip")));
  EXPECT_EQ(Log().find("重试下载:" + Url("/packs/p2.zip")), std::string::npos);
}

TEST_F(Download, WrongDigestDeletesTheArchive) {
  struct Case {
    const char* what;
    std::function<void()> layout;
    int dialogs;
  };
  const Case cases[] = {
      {"installation with its base", [] {}, 0},
      {"update.ini missing", [this] { RemoveInst("update.ini"); }, 1},
      {"package id reset by a client",
       [this] {
         WriteInstallation();
         WriteInst("config/liveupdatecfg.ini", "[LIVEUPDATE_CFG]\r\nLIVEUPDATE_ID=0\r\n");
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteInst("update.ini", "[update]\r\n");
    WriteInstallation();
    c.layout();
    m_work->m_opFile.m_strTargetVersion = "121";
    PackInfo pack = Package("p1", 2000, 4);
    pack.md5 = L"ffffffffffffffffffffffffffffffff";
    ClearLog();
    EXPECT_FALSE(Fetch({pack}));
    EXPECT_FALSE(ExistsInst("update/p1.zip"));
    EXPECT_TRUE(Logged("[ERROR] [CUpdateDlg::DowndloadZipFiles] 校验文件md5失败:" + Url("/packs/p1.zip")));
    EXPECT_EQ(m_work->m_missingFilesDialogs, c.dialogs);
    EXPECT_EQ(m_work->m_downFinishPosts, 0);
  }
}

TEST_F(Download, UncheckablePackagesAreRefused) {
  const PackInfo cases[] = {
      {L"p1", 10, L"", 0, L""},
      {L"../p1", 10, L"00112233445566778899aabbccddeeff", 0, L""},
  };
  for (const PackInfo& pack : cases) {
    EXPECT_FALSE(Fetch({pack}));
    EXPECT_TRUE(m_server->LogLines().empty());
  }
}

TEST_F(Download, CancelDuringATransfer) {
  const PackInfo pack = Package("big", 1 << 20, 5);
  PutArchive("big", m_content["big"].substr(0, 1000));  // a retry would be allowed
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/packs/big.zip","rate":65536}]})"));
  // The first progress the update window gets abandons the transfer.
  std::atomic<bool>& cancel = m_work->m_bCancel;
  updatertest::CProgressWindow window;
  m_work->m_opFile.m_hProgressWnd = window.Handle();
  EXPECT_FALSE(window.Run([&] { return Fetch({pack}); }, [&cancel](const updatertest::Post&) { cancel = true; }));
  ASSERT_FALSE(window.Posts().empty());
  EXPECT_TRUE(Logged("[WARN] [CUpdateDlg::DowndloadZipFiles] 取消下载:" + Url("/packs/big.zip")));
  EXPECT_FALSE(Logged("重试下载:"));
}

// A package server whose name the system cannot resolve is reached through the address
// that the public resolver gives, with its name in the Host header.
TEST_F(Download, NameResolutionFallback) {
  const std::string host = "packs.example.test:" + std::to_string(m_server->Port());
  Serve("/packs/servicepacksNum.xml", "<ServicePacksNum/>");
  StandInNslookup(
      "Server:\t\t114.114.114.114\nAddress:\t114.114.114.114#53\n\nName:\tpacks.example.test\nAddress: 127.0.0.1\n");

  CNet net;
  std::wstring resolved;
  ASSERT_TRUE(m_work->DowndloadPacksXml(net, L"http://" + win32::Utf8ToWide(host) + L"/packs/servicepacksNum.xml",
                                        ListPath(), resolved, true));
  EXPECT_EQ(resolved, L"127.0.0.1");
  const auto listRequests = Requests("/packs/servicepacksNum.xml", 1);
  ASSERT_EQ(listRequests.size(), 1u);
  EXPECT_EQ(listRequests[0]["host"].asString(), host);
  EXPECT_EQ(ReadInst("update/servicepacksNum.xml"), "<ServicePacksNum/>");

  const std::vector<PackInfo> packs = {Package("p1", 3000, 1), Package("p2", 3000, 2)};
  ASSERT_TRUE(Fetch(packs, L"http://" + win32::Utf8ToWide(host) + L"/packs", resolved));
  for (const char* path : {"/packs/p1.zip", "/packs/p2.zip"}) {
    const auto gets = Requests(path, 1);
    ASSERT_EQ(gets.size(), 1u) << path;
    EXPECT_EQ(gets[0]["host"].asString(), host) << path;
  }
  EXPECT_TRUE(Logged("下载文件:" + Url("/packs/p1.zip")));

  // An https base keeps its name: the address is not substituted and nothing reaches the server.
  const size_t seen = m_server->LogLines().size();
  RemoveInst("update/p1.zip");
  EXPECT_FALSE(Fetch(packs, L"https://" + win32::Utf8ToWide(host) + L"/packs", resolved));
  EXPECT_EQ(m_server->LogLines().size(), seen);
}

TEST_F(Download, FallbackOnlyForAnHttpName) {
  struct Case {
    const char* what;
    std::string url;
    bool fallback;
    std::string answer;  // of the stand-in nslookup
    bool asked;          // nslookup ran
    const char* logged;
  };
  const std::string port = std::to_string(m_server->Port());
  const std::string found = "Name:\tpacks.example.test\nAddress: 127.0.0.1\n";
  const Case cases[] = {
      {"not asked for", "http://packs.example.test:" + port + "/l.xml", false, found, false, ""},
      {"https", "https://packs.example.test:" + port + "/l.xml", true, found, false, ""},
      {"an address", "http://127.0.0.1:" + port + "/missing.xml", true, found, false, ""},
      {"resolver knows nothing", "http://packs.example.test:" + port + "/l.xml", true, "** server can't find\n", true,
       "[WARN] [CUpdateDlg::DowndloadPacksXml]"},
      {"file missing at the address", "http://packs.example.test:" + port + "/missing.xml", true, found, true,
       "[INFO] [CUpdateDlg::DowndloadPacksXml]"},
  };
  Serve("/l.xml", "<ServicePacksNum/>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandInNslookup(c.answer);
    CNet net;
    std::wstring resolved = L"stale";
    EXPECT_FALSE(m_work->DowndloadPacksXml(net, win32::Utf8ToWide(c.url), ListPath(), resolved, c.fallback));
    EXPECT_EQ(resolved, L"");
    EXPECT_EQ(NslookupRan(), c.asked);
    EXPECT_TRUE(Logged(c.logged));
  }
}

}  // namespace

namespace {

// Packages built by the testbed's package builder from three versions: an installation takes
// the chain after its own base, or the full package when its base is not in the list, and
// every archive it fetches passes its digest check.
TEST_F(Download, ChainOfBuiltPackages) {
  const std::string versions = m_root + "/versions";
  std::vector<std::string> markers;
  for (int v = 1; v <= 3; ++v) {
    const std::string dir = versions + "/v" + std::to_string(v);
    markers.push_back("[update]\r\nversion=7." + std::to_string(v) + ".0\r\n");
    WriteFile(dir + "/update.ini", markers.back());
    std::string program = Bytes(40000, 11);
    program.replace(1000 * v, 8, "version" + std::to_string(v));
    WriteFile(dir + "/orbapp.exe", program);
    WriteFile(dir + "/config/app_cfg.xml", "<root><app><v>" + std::to_string(v) + "</v></app></root>");
  }
  const testsupport::RunResult made = testsupport::RunProgram(
      MKPACKAGES_PATH, {"--build-option", "orb7_release", "--version-id", "7.3.0", "--id", "121", "--sub-id", "0",
                        m_root + "/srv/packs", versions + "/v1", versions + "/v2", versions + "/v3"});
  ASSERT_EQ(made.code, 0) << made.output;

  struct Case {
    const char* what;
    std::string marker;  // the installation's update.ini
    size_t chain;        // packages chosen; 0: the full package
  };
  const Case cases[] = {
      {"at the first version", markers[0], 2},
      {"at the second version", markers[1], 1},
      {"unknown base", "[update]\r\nversion=6.0.0\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(m_root + "/inst/update");
    std::filesystem::create_directories(m_root + "/inst/update");
    WriteInst("update.ini", c.marker);
    WriteInstallation();
    m_work->m_opFile.m_strTargetVersion = "121";
    CNet net;
    std::wstring resolved;
    ASSERT_EQ(m_work->FetchPacksList(net, WideUrl("/packs"), ListPath(), resolved), PackListFetch_Normal);
    std::vector<PackInfo> packs;
    std::pair<long long, long long> online, installed;
    std::wstring versionId;
    ASSERT_TRUE(m_work->m_opFile.GetNeedPackFiles(ListPath(), InstallDir() + L"\\update.ini", packs, online, installed,
                                                  false, versionId));
    if (c.chain == 0) {
      ASSERT_EQ(packs.size(), 1u);
      EXPECT_EQ(packs[0].name, L"full_121");
    } else {
      EXPECT_EQ(packs.size(), c.chain);
      for (const PackInfo& p : packs) EXPECT_EQ(p.name[0], L'p');
    }
    ASSERT_TRUE(Fetch(packs));
    ASSERT_EQ(m_archives.size(), packs.size());
    for (size_t i = 0; i < packs.size(); ++i)
      EXPECT_EQ(ReadFile(win32::ToNativePath(m_archives[i])),
                ReadFile(m_root + "/srv/packs/" + win32::WideToUtf8(packs[i].name) + ".zip"));
  }
}

}  // namespace
