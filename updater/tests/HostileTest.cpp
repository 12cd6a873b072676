// The updater against a hostile or broken update service and package server, and against
// packages made elsewhere: the real ferrowin.exe runs silently beside a sample client in a
// copy of the sample installation at version 1, and the testbed server misbehaves on
// purpose. Every run must end within its limits with the failure it logs and reports, keep disk
// use bounded, leave the installation byte for byte as it was, and add no key to any INI file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <regex>
#include <set>

#include "SampleUpdateFixture.h"
#include "WindowsZip.h"
#include "testbed/server/TestCertificates.h"

using namespace ferrowintest;

namespace {

// "section/key" of every line of an INI file, lower case, as often as each occurs.
std::multiset<std::string> IniKeys(const fs::path& file) {
  std::multiset<std::string> keys;
  std::istringstream lines(testsupport::ReadFile(file));
  std::string section;
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      section = lower(line.substr(1, line.find(']') - 1));
      keys.insert(section + "/");
    } else if (line.find('=') != std::string::npos) {
      keys.insert(section + "/" + lower(line.substr(0, line.find('='))));
    }
  }
  return keys;
}

std::map<fs::path, std::multiset<std::string>> AllIniKeys(const fs::path& install) {
  std::map<fs::path, std::multiset<std::string>> all;
  for (const auto& entry : fs::recursive_directory_iterator(install))
    if (entry.is_regular_file() && entry.path().extension() == ".ini") all[entry.path()] = IniKeys(entry.path());
  return all;
}

// Every key of every INI file was there before or is one the updater itself writes, once.
::testing::AssertionResult NoIniGainedAKey(const std::map<fs::path, std::multiset<std::string>>& before,
                                           const fs::path& install) {
  static const std::set<std::string> written = {"liveupdate_cfg/",
                                                "liveupdate_cfg/liveupdate_flag",
                                                "liveupdate_cfg/config_system_visit_succ",
                                                "liveupdate_cfg/config_system_update_version",
                                                "liveupdate_cfg/upload_ferrowin_log",
                                                "mainbinfailstartupinfo/",
                                                "mainbinfailstartupinfo/mainbinfailstartupcount"};
  for (const auto& [file, keys] : AllIniKeys(install)) {
    const auto had = before.find(file);
    for (const std::string& key : keys) {
      if (keys.count(key) > 1) return ::testing::AssertionFailure() << file << " holds " << key << " twice";
      if ((had == before.end() || !had->second.count(key)) && !written.count(key))
        return ::testing::AssertionFailure() << file << " gained " << key;
    }
  }
  return ::testing::AssertionSuccess();
}

long long FolderBytes(const fs::path& folder) {
  long long total = 0;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) total += static_cast<long long>(entry.file_size(ec));
  return total;
}

class Hostile : public CSampleUpdateTest {
 protected:
  // The installation asks the update service first (which the old path then follows with
  // a package server that has nothing: a failing service never leads to an install).
  void AskTheService(const fs::path& install) {
    const fs::path cfg = install / "config" / "liveupdatecfg.ini";
    std::string text = testsupport::ReadFile(cfg);
    text =
        std::regex_replace(text, std::regex("CONFIG_SYSTEM_UPDATE_CONTROL=FALSE"), "CONFIG_SYSTEM_UPDATE_CONTROL=TRUE");
    text +=
        "CONFIG_SYSTEM_UPGRADE_URL=" + m_server->Url("") + "\nCONFIG_SYSTEM_DOWN_URL=" + m_server->Url("/packs") + "\n";
    testsupport::WriteFile(cfg, text);
    testsupport::WriteFile(install / "USEROWNERID.ini", "[config]\r\nownerId={0A1B-2C3D}\r\n");
    testsupport::WriteFile(install / "InternalDownloadURL.ini",
                           "[DownloadURL]\r\nDefaultDownloadURL=" + m_server->Url("/nothing") + "\r\n");
    Reply(
        R"({"Status":1,"Data":{"canUpgrade":true,"info":{"appKey":"orbapp","versionName":"3.0.0","line":"release"}}})");
  }
  void Reply(const std::string& json) {
    testsupport::WriteFile(m_temp / "served" / "api" / "User" / "PcUpgrade.json", json);
  }

  struct RunResult {
    std::chrono::seconds pass{0};
    int exitCode = -1;
  };
  // Runs the updater silently beside a client until its pass is over (it ended, or it waits
  // for the next pass), then ends the client, which ends the updater.
  RunResult RunBesideClient(const fs::path& install, std::map<std::string, std::string> env = {}) {
    RunResult result;
    CProcess client(install / "orbapp.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
    const std::string opened = "window " + std::to_string(client.Pid());
    if (!WaitUntil([&] { return Contains(Events(install), opened); })) return result;
    for (const auto& [key, value] : HeadlessEnv(m_temp.Path())) env.emplace(key, value);
    const auto start = std::chrono::steady_clock::now();
    CProcess updater(install / "ferrowin.exe",
                     {"/parentpid:" + std::to_string(client.Pid()) + ";/parentexename:orbapp.exe;"}, env);
    const fs::path log = install / "Logs" / "ferrowin.log";
    WaitUntil(
        [&] {
          std::error_code ec;
          return !updater.Running() || (fs::exists(log, ec) && Contains(testsupport::ReadFile(log), "等候下次查询..."));
        },
        std::chrono::seconds(180));
    result.pass = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    client.Kill();
    result.exitCode = updater.Wait(std::chrono::seconds(120));
    return result;
  }
};

struct ServiceCase {
  const char* name;
  bool asksTheService;
  // Scripts the server or rewrites what it serves; may add to the updater's environment.
  std::function<void(Hostile&, const fs::path& install, std::map<std::string, std::string>& env)> arrange;
  const char* logged;      // the failure as the log says it
  const char* failedStep;  // the report's step that failed
  int seconds = 60;        // the pass ends within this
  // A further check after the run.
  std::function<void(Hostile&)> check = nullptr;
};

void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.name; }

class HostileService : public Hostile, public ::testing::WithParamInterface<ServiceCase> {
 public:
  void Serve(const std::string& name, const std::string& bytes) { CSampleUpdateTest::Serve(name, bytes); }
  void Script(const std::string& json) { ASSERT_TRUE(m_server->SetScript(json)); }
  using Hostile::Reply;
  testbed::CTestbedProcess& Server() { return *m_server; }
  const std::vector<std::string>& Names() const { return m_names; }
  const testsupport::CTempFolder& Temp() const { return m_temp; }
  std::unique_ptr<testbed::CTestbedProcess> m_tls;
};

TEST_P(HostileService, RunEndsWithinItsLimitsAndChangesNothing) {
  const ServiceCase& c = GetParam();
  const fs::path install = Install(1);
  if (c.asksTheService) AskTheService(install);
  std::map<std::string, std::string> env;
  c.arrange(*this, install, env);
  const fs::path before = m_temp / "before";
  fs::copy(install, before, fs::copy_options::recursive);
  const auto iniBefore = AllIniKeys(install);

  const RunResult run = RunBesideClient(install, env);
  EXPECT_LT(run.pass, std::chrono::seconds(c.seconds));
  EXPECT_EQ(run.exitCode, 0) << "the updater ended by itself, not by a crash";

  const std::string log = testsupport::ReadFile(install / "Logs" / "ferrowin.log");
  EXPECT_TRUE(Contains(log, c.logged)) << log.substr(0, 20000);
  EXPECT_EQ(Flag(install), 0);
  const std::vector<std::string> steps = ReportSteps(install);
  EXPECT_NE(std::find(steps.begin(), steps.end(), c.failedStep), steps.end()) << ::testing::PrintToString(steps);
  if (c.asksTheService) {
    EXPECT_EQ(IniValue(install / "config" / "liveupdatecfg_ex.ini", "CONFIG_SYSTEM_VISIT_SUCC"), "FALSE");
  }
  EXPECT_LE(FolderBytes(install / "update"), 2LL << 20) << "disk use stays bounded";
  EXPECT_TRUE(SameFiles(before, install));
  EXPECT_TRUE(NoIniGainedAKey(iniBefore, install));
  if (c.check) c.check(*this);
}

const char kPermissionRefused[] = "Parse Response Data 失败!";
const char kPermissionFailed[] = "升级许可请求失败!";

const std::vector<ServiceCase> kServiceCases = {
    {"PermissionReplyNestedDeeperThanTheReader", true,
     [](Hostile& t, const fs::path&, auto&) {
       static_cast<HostileService&>(t).Reply(std::string(1001, '[') + std::string(1001, ']'));
     },
     kPermissionRefused, "4001:0"},
    {"PermissionReplyWithoutEnd", true,
     [](Hostile& t, const fs::path&, auto&) {
       static_cast<HostileService&>(t).Script(R"({"rules":[{"path":"/api/User/PcUpgrade","endless":true}]})");
     },
     kPermissionFailed, "4001:0"},
    {"PermissionReplyTrickling", true,
     [](Hostile& t, const fs::path&, auto&) {
       static_cast<HostileService&>(t).Script(R"({"rules":[{"path":"/api/User/PcUpgrade","rate":1}]})");
     },
     kPermissionFailed, "4001:0", 100},
    {"VersionNameWithLineBreaks", true,
     [](Hostile& t, const fs::path&, auto&) {
       static_cast<HostileService&>(t).Reply(
           R"({"Status":1,"Data":{"canUpgrade":true,"info":{"appKey":"orbapp","versionName":"3.0.0\r\n[added]\r\nx=1","line":"release"}}})");
     },
     kPermissionRefused, "4001:0"},
    {"PackageListWithoutEnd", false,
     [](Hostile& t, const fs::path&, auto&) {
       static_cast<HostileService&>(t).Script(R"({"rules":[{"path":"/packs/servicepacksNum.xml","endless":true}]})");
     },
     "文件超出大小上限1048576字节", "4001:0"},
    {"PackageWithoutEnd", false,
     [](Hostile& t, const fs::path&, auto&) {
       auto& h = static_cast<HostileService&>(t);
       h.Script(R"({"rules":[{"path":"/packs/)" + h.Names()[2] + R"(.zip","endless":true}]})");
     },
     "下载失败:", "4003:0"},
    {"HttpsPackageServerRedirectingToHttp", false,
     [](Hostile& t, const fs::path& install, auto& env) {
       auto& h = static_cast<HostileService&>(t);
       testbed::TestCertificates certs;
       ASSERT_TRUE(testbed::MakeTestCertificates(h.Temp().Path().string(), certs));
       h.m_tls = std::make_unique<testbed::CTestbedProcess>((h.Temp() / "served").string(), certs.serverCert,
                                                            certs.serverKey);
       ASSERT_TRUE(h.m_tls->Start());
       ASSERT_TRUE(h.m_tls->SetScript(R"({"rules":[{"path":"/packs/servicepacksNum.xml","status":302,"location":")" +
                                      h.Server().Url("/packs/servicepacksNum.xml") + R"("}]})"));
       testsupport::WriteFile(install / "InternalDownloadURL.ini",
                              "[DownloadURL]\r\nDefaultDownloadURL=" + h.m_tls->Url("/packs") + "\r\n");
       env["SSL_CERT_FILE"] = certs.caCert;
     },
     "下载失败:", "4001:0", 60,
     [](Hostile& t) {
       auto& h = static_cast<HostileService&>(t);
       EXPECT_TRUE(h.Server().LogLines().empty()) << "nothing went over plain http";
       EXPECT_FALSE(h.m_tls->LogLines().empty());
     }},
    {"RedirectLoop", false,
     [](Hostile& t, const fs::path&, auto&) {
       static_cast<HostileService&>(t).Script(
           R"({"rules":[{"path":"/packs/servicepacksNum.xml","status":302,"location":"/packs/servicepacksNum.xml"}]})");
     },
     "下载失败:", "4001:0", 60,
     [](Hostile& t) {
       size_t asked = 0;
       for (const std::string& line : static_cast<HostileService&>(t).Server().LogLines())
         asked += Contains(line, "\"path\":\"/packs/servicepacksNum.xml\"");
       EXPECT_EQ(asked, 6u) << "the request and five redirects";
     }},
    {"LiveUpdateIdWithLineBreaks", false,
     [](Hostile& t, const fs::path&, auto&) {
       auto& h = static_cast<HostileService&>(t);
       std::string list = testsupport::ReadFile(h.Temp() / "served" / "packs" / "servicepacksNum.xml");
       list = std::regex_replace(
           list, std::regex("LIVEUPDATE_ID=\"3\""),
           "LIVEUPDATE_ID=\"3&#13;&#10;OUTSIDE_DOWNLOAD_URL=http://elsewhere&#13;&#10;[added]&#13;&#10;x=1\"");
       h.Serve("servicepacksNum.xml", list);
     },
     "解析servicepacksNum.xml文件失败", "4002:0"},
};

INSTANTIATE_TEST_SUITE_P(, HostileService, ::testing::ValuesIn(kServiceCases),
                         [](const ::testing::TestParamInfo<ServiceCase>& info) {
                           return std::string(info.param.name);
                         });

// Packages made by a Windows tool: no Unix mode on any entry. The installed programs keep
// their executable bits and the client starts; an entry whose data ends before its declared
// size fails the package with nothing installed.
class HostilePackage : public Hostile {
 protected:
  // A full package of version 3 written the Windows way, served in place of the sample's,
  // for an installation whose base the server does not know (so it takes the full package).
  fs::path WindowsFullPackage(const std::vector<std::string>& options) {
    const fs::path v3 = CSampleLayout::Get().Version(3);
    std::vector<std::pair<std::string, fs::path>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(v3))
      if (entry.is_regular_file()) entries.push_back({fs::relative(entry.path(), v3).generic_string(), entry.path()});
    const fs::path zip = m_temp / "windows.zip";
    EXPECT_TRUE(testutil::MakeWindowsZip(zip, entries, options));
    const std::string name = m_names[0];
    const std::string bytes = testsupport::ReadFile(zip);
    std::string list = List();
    const std::regex entry("<" + name + " size=\"[0-9]+\" md5=\"[0-9a-fA-F]+\"");
    list = std::regex_replace(list, entry,
                              "<" + name + " size=\"" + std::to_string(bytes.size()) + "\" md5=\"" + Md5Of(zip) + "\"");
    Serve("servicepacksNum.xml", list);
    Serve(name + ".zip", bytes);
    const fs::path install = Install(1);
    testsupport::WriteFile(install / "update.ini", "[UPDATE]\nPACKAGE=a build this server never made\n");
    return install;
  }
};

TEST_F(HostilePackage, AWindowsMadePackageInstallsWithTheProgramsStillRunnable) {
  const fs::path install = WindowsFullPackage({});
  ASSERT_EQ(RunUpdater(install), 0);
  EXPECT_TRUE(SameFiles(CSampleLayout::Get().Version(3), install));
  for (const char* program : {"orbapp.exe", "dealhost.exe", "ferrowin.exe"}) {
    struct stat info {};
    ASSERT_EQ(stat((install / program).c_str(), &info), 0) << program;
    EXPECT_NE(info.st_mode & S_IXUSR, 0u) << program;
  }
  EXPECT_EQ(Flag(install), 0);
  EXPECT_TRUE(ClientStartedFrom(install));
}

TEST_F(HostilePackage, APackageWithACutEntryFailsWithNothingInstalled) {
  const fs::path install = WindowsFullPackage({"--cut", "orbapp.exe"});
  const fs::path before = m_temp / "before";
  fs::copy(install, before, fs::copy_options::recursive);
  RunUpdaterUntilReported(install);
  EXPECT_TRUE(SameFiles(before, install));
  EXPECT_EQ(InstalledId(install), "1");
  EXPECT_EQ(Flag(install), 2);  // staging failed: a full update follows
  const std::vector<std::string> steps = ReportSteps(install);
  EXPECT_NE(std::find(steps.begin(), steps.end(), "4004:0"), steps.end()) << ::testing::PrintToString(steps);
  EXPECT_TRUE(Contains(testsupport::ReadFile(install / "Logs" / "ferrowin.log"), "解压条目失败"));
}

}  // namespace
