// The refresh of RemoteControlConfig.xml against the testbed server.
#include <atomic>
#include <thread>

#include "CRemoteControlRefresh.h"
#include "updater/tests/RemoteFixture.h"

namespace {

using remotetest::RemoteFixture;

// Builds a control file whose ROOT element carries the given version attribute and one Switch
// element; the refresh compares files by this attribute, so ControlFile("12") against
// ControlFile("9") counts as newer.
std::string ControlFile(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ROOT version=\"" + version +
         "\"><Switch name=\"quote\" value=\"1\"/></ROOT>\n";
}

// Fixture: a testbed server serving files below m_dir/data, a last user u1 whose rights name
// template T1, and that template's request_http_url.view.txt pointing at the served control file.
class RemoteControl : public RemoteFixture {
 protected:
  void SetUp() override {
    RemoteFixture::SetUp();
    // Creates the served root together with its remote folder before the server is started on that
    // root, so Serve can write into it.
    std::filesystem::create_directories(m_dir + "/data/remote");
    m_server = std::make_unique<testbed::CTestbedProcess>(m_dir + "/data");
    ASSERT_TRUE(m_server->Start());
    LastUserWithTemplate("T1");
    PointAt("/remote/RemoteControlConfig.xml");
  }
  void TearDown() override {
    m_server.reset();
    RemoteFixture::TearDown();
  }
  // Writes the JSON the refresh reads its address from: a trade-only installation uses
  // tradeConfig/ with the key tradeconfig_switch, any other the T1 template folder with
  // config_switch; the url is the server's address for path.
  void PointAt(const std::string& path, bool tradeOnly = false) {
    Write(tradeOnly ? "tradeConfig/request_http_url.view.txt" : "config/Template/T1/request_http_url.view.txt",
          R"({"groups":[{"items":[{"key":")" + std::string(tradeOnly ? "tradeconfig_switch" : "config_switch") +
              R"(","url":")" + m_server->Url(path) + R"("}]}]})");
  }
  // Replaces what the server returns for /remote/RemoteControlConfig.xml.
  void Serve(const std::string& content) { Write("data/remote/RemoteControlConfig.xml", content); }

  std::unique_ptr<testbed::CTestbedProcess> m_server;
};

TEST_F(RemoteControl, NewerOnlyByTheRootVersion) {
  struct Case {
    const char* fresh;    // nullptr: no file
    const char* current;  // nullptr: no file
    bool newer;
  };
  // Rows are fresh version, current version, expected result. "12" beats "9", so the versions
  // compare as numbers, not as text. A non-numeric current "x" loses to 12, a non-numeric fresh
  // "abc" never wins even against "0", and a missing file on either side gives false.
  const Case cases[] = {
      {"12", "9", true},   {"9", "12", false},     {"12", "12", false},   {"12", "x", true},
      {"abc", "0", false}, {"12", nullptr, false}, {nullptr, "9", false},
  };
  for (const Case& c : cases) {
    // Both files are removed every round, so a row with nullptr really has no file.
    std::filesystem::remove(m_dir + "/new.xml");
    std::filesystem::remove(m_dir + "/cur.xml");
    if (c.fresh) Write("new.xml", ControlFile(c.fresh));
    if (c.current) Write("cur.xml", ControlFile(c.current));
    EXPECT_EQ(IsRemoteControlFileNewer(InstallDir() + L"\\new.xml", InstallDir() + L"\\cur.xml"), c.newer)
        << (c.fresh ? c.fresh : "-") << " vs " << (c.current ? c.current : "-");
  }
  // A root element other than ROOT is not newer, even with version 99.
  Write("new.xml", "<OTHER version=\"99\"/>");
  Write("cur.xml", ControlFile("1"));
  EXPECT_FALSE(IsRemoteControlFileNewer(InstallDir() + L"\\new.xml", InstallDir() + L"\\cur.xml"));
}

TEST_F(RemoteControl, ANewerFileReplacesTheLocalOne) {
  Write("config/RemoteControlConfig.xml", ControlFile("9"));
  Serve(ControlFile("12"));
  RefreshRemoteControlFile(InstallDir(), false, nullptr);
  EXPECT_EQ(Read("config/RemoteControlConfig.xml"), ControlFile("12"));
  // The download goes to RemoteControlConfig_tmp.xml beside the local file, and that file must not
  // remain after the refresh.
  EXPECT_FALSE(Exists("config/RemoteControlConfig_tmp.xml"));
  EXPECT_NE(Log().find("替换RemoteControlConfig.xml"), std::string::npos);
}

TEST_F(RemoteControl, AnOlderOrEqualFileIsDiscarded) {
  // Both an older (9) and an equal (12) served version leave the local version 12 in place.
  for (const char* served : {"9", "12"}) {
    Write("config/RemoteControlConfig.xml", ControlFile("12"));
    Serve(ControlFile(served));
    RefreshRemoteControlFile(InstallDir(), false, nullptr);
    EXPECT_EQ(Read("config/RemoteControlConfig.xml"), ControlFile("12"));
    EXPECT_FALSE(Exists("config/RemoteControlConfig_tmp.xml"));
  }
  EXPECT_NE(Log().find("RemoteControlConfig.xml本地版本已经最新."), std::string::npos);
}

TEST_F(RemoteControl, NothingIsCreatedWhereNoFileWas) {
  Serve(ControlFile("12"));
  // The refresh only replaces a local file that exists; with none, nothing is written, not even
  // the temporary download.
  RefreshRemoteControlFile(InstallDir(), false, nullptr);
  EXPECT_FALSE(Exists("config/RemoteControlConfig.xml"));
  EXPECT_FALSE(Exists("config/RemoteControlConfig_tmp.xml"));
}

TEST_F(RemoteControl, FailuresLeaveTheLocalFileAlone) {
  Write("config/RemoteControlConfig.xml", ControlFile("9"));
  PointAt("/remote/missing.xml");
  RefreshRemoteControlFile(InstallDir(), false, nullptr);
  EXPECT_NE(Log().find("行情RemoteControlConfig.xml下载失败"), std::string::npos);

  // A file without end is cut at 1 MiB and its download removed.
  Serve(ControlFile("12"));
  PointAt("/remote/RemoteControlConfig.xml");
  // The endless rule makes the server send without end; the refresh stops at 1048576 bytes, logs
  // that limit and deletes its temporary file.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/remote/RemoteControlConfig.xml","endless":true}]})"));
  RefreshRemoteControlFile(InstallDir(), false, nullptr);
  EXPECT_NE(Log().find("文件超出大小上限1048576字节"), std::string::npos);
  EXPECT_FALSE(Exists("config/RemoteControlConfig_tmp.xml"));

  // Without the template's url file no address is found. After all three failures the local
  // version 9 file must be unchanged.
  std::filesystem::remove(m_dir + "/config/Template/T1/request_http_url.view.txt");
  RefreshRemoteControlFile(InstallDir(), false, nullptr);
  EXPECT_NE(Log().find("RemoteControlConfig.xml url获取失败"), std::string::npos);
  EXPECT_EQ(Read("config/RemoteControlConfig.xml"), ControlFile("9"));
}

TEST_F(RemoteControl, TradeOnlyInstallationUsesTradeConfig) {
  Write("tradeConfig/RemoteControlConfig.xml", ControlFile("1"));
  Write("config/RemoteControlConfig.xml", ControlFile("1"));
  // Trade-only: only the tradeConfig copy moves to version 2, while the config copy stays at 1.
  PointAt("/remote/RemoteControlConfig.xml", true);
  Serve(ControlFile("2"));
  RefreshRemoteControlFile(InstallDir(), true, nullptr);
  EXPECT_EQ(Read("tradeConfig/RemoteControlConfig.xml"), ControlFile("2"));
  EXPECT_EQ(Read("config/RemoteControlConfig.xml"), ControlFile("1"));
}

// A reader that looks at the file all the time the refreshes run always finds a whole file.
TEST_F(RemoteControl, TheLocalFileIsNeverMissingOrPartial) {
  Write("config/RemoteControlConfig.xml", ControlFile("1"));
  std::atomic<bool> done{false};
  std::atomic<int> looks{0}, bad{0};
  // Re-reads the local file without pause while 39 refreshes (versions 2 to 40) replace it; any
  // read lacking the closing </ROOT> counts as bad, so no read may ever see a missing or
  // half-written file.
  std::thread reader([&] {
    while (!done) {
      const std::string content = Read("config/RemoteControlConfig.xml");
      if (content.find("</ROOT>") == std::string::npos) ++bad;
      ++looks;
    }
  });
  for (int version = 2; version <= 40; ++version) {
    Serve(ControlFile(std::to_string(version)));
    RefreshRemoteControlFile(InstallDir(), false, nullptr);
  }
  // Set only after the last refresh, so the reader covers all 39 replacements.
  done = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0) << "of " << looks.load();
  EXPECT_EQ(Read("config/RemoteControlConfig.xml"), ControlFile("40"));
}

TEST_F(RemoteControl, TheRefreshThreadEndsWithItsOwner) {
  Write("config/RemoteControlConfig.xml", ControlFile("9"));
  Serve(ControlFile("12"));
  // Makes the server stall its /remote/ responses after 10, so the download is still running when
  // the owner goes away.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/remote/*","stall_after":10}]})"));
  {
    // Destroyed at the closing brace while the download hangs: the thread must end with it, the
    // download is logged as failed and the local file stays at version 9.
    CRemoteControlRefresh refresh;
    refresh.Start(InstallDir(), false);
    // Wait until the download has begun, then let the owner go.
    testsupport::WaitUntil(
        [&] { return !m_server->LogLines().empty() || Exists("config/RemoteControlConfig_tmp.xml"); });
  }
  EXPECT_EQ(Read("config/RemoteControlConfig.xml"), ControlFile("9"));
  EXPECT_NE(Log().find("行情RemoteControlConfig.xml下载失败"), std::string::npos);

  // An empty rule list restores normal serving; a second Start on the same object must do no harm.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[]})"));
  CRemoteControlRefresh refresh;
  refresh.Start(InstallDir(), false);
  refresh.Start(InstallDir(), false);  // once per object
}

}  // namespace
