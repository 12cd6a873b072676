// The updater end to end over the sample installation: its version folders laid out by
// testbed/sample/lay-out-sample with the packages mkpackages built, copies of a version as
// installations, a testbed server serving the packages, and what a run left behind (the
// flag, the report's steps, the requests for packages).
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "FerrowinFixture.h"
#include "FileMd5.h"
#include "platform/win32.h"

namespace ferrowintest {

using testsupport::CSampleLayout;

inline std::string Md5Of(const fs::path& file) {
  std::string hex = win32::WideToUtf8(GetFileMd5(file.wstring()));
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

inline std::string IniValue(const fs::path& ini, const std::string& key) {
  std::error_code ec;
  if (!fs::exists(ini, ec)) return "";
  std::istringstream lines(testsupport::ReadFile(ini));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

// Every file of `expected` has the same bytes in `actual`.
inline ::testing::AssertionResult SameFiles(const fs::path& expected, const fs::path& actual) {
  for (const auto& entry : fs::recursive_directory_iterator(expected)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), expected);
    std::error_code ec;
    if (!fs::exists(actual / rel, ec)) return ::testing::AssertionFailure() << rel << " is missing";
    if (testsupport::ReadFile(entry.path()) != testsupport::ReadFile(actual / rel))
      return ::testing::AssertionFailure() << rel << " differs";
  }
  return ::testing::AssertionSuccess();
}

class CSampleUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CSampleLayout& layout = CSampleLayout::Get();
    ASSERT_TRUE(layout.Ready()) << "lay-out-sample failed";
    m_names = layout.PackageNames();
    ASSERT_EQ(m_names.size(), 4u);
    ServeTheSample();
    m_server = std::make_unique<testbed::CTestbedProcess>((m_temp / "served").string());
    ASSERT_TRUE(m_server->Start());
  }
  // Ends every process still running a program of this test's installations (the clients
  // the updater started, also one it started just before a test closed it).
  void TearDown() override {
    for (const fs::path& install : m_installs) testsupport::EndProgramsIn(install);
  }

  // A copy of a version of the sample installation, taking its packages from this test's server.
  fs::path Install(int version, const std::string& name = "inst") {
    const fs::path folder = m_temp / name;
    testsupport::CopySampleVersion(version, folder, m_server->Url("/packs"));
    m_installs.push_back(folder);
    return folder;
  }
  fs::path Packs() const { return m_temp / "served" / "packs"; }
  // The sample's packages as this test's server serves them; a test may replace any of them.
  void ServeTheSample() {
    fs::remove_all(Packs());
    testsupport::CopySamplePacks(Packs());
  }
  // Replaces a served file.
  void Serve(const std::string& name, const std::string& bytes) {
    fs::remove(Packs() / name);
    testsupport::WriteFile(Packs() / name, bytes);
  }
  std::string List() const { return testsupport::ReadFile(Packs() / "servicepacksNum.xml"); }

  int RunUpdater(const fs::path& install, const std::vector<std::string>& args = {},
                 std::map<std::string, std::string> env = {}) {
    for (const auto& [key, value] : HeadlessEnv(m_temp.Path())) env.emplace(key, value);
    CProcess updater(install / "ferrowin.exe", args, env);
    return updater.Wait(std::chrono::seconds(180));
  }

  // A shown run that failed keeps its window open for the user; the run is over once the
  // upgrade report has been written, and the window is then closed as the user would.
  void RunUpdaterUntilReported(const fs::path& install) {
    CProcess updater(install / "ferrowin.exe", {}, HeadlessEnv(m_temp.Path()));
    const fs::path report = install / "config" / "upgradedetail.json";
    EXPECT_TRUE(WaitUntil(
        [&] {
          std::error_code ec;
          return !updater.Running() || (fs::exists(report, ec) && Contains(testsupport::ReadFile(report), "4999"));
        },
        std::chrono::seconds(180)));
    updater.Kill();
  }

  static std::vector<pid_t> CSampleInstallPids(const fs::path& install) { return testsupport::ClientPids(install); }
  static std::string Events(const fs::path& install) { return testsupport::ClientEvents(install); }
  // The client the updater started (after the `before` clients already recorded) has opened
  // its window; its image is the installation's.
  static bool ClientStartedFrom(const fs::path& install, size_t before = 0) {
    pid_t started = 0;
    const bool opened = WaitUntil([&] {
      const std::vector<pid_t> pids = CSampleInstallPids(install);
      if (pids.size() <= before) return false;
      started = pids.back();
      const std::vector<pid_t> windows = testsupport::ClientPids(install, "window");
      return std::find(windows.begin(), windows.end(), started) != windows.end();
    });
    if (!opened) return false;
    std::error_code ec;
    const fs::path image = fs::read_symlink("/proc/" + std::to_string(started) + "/exe", ec);
    return !ec && fs::equivalent(image, install / "orbapp.exe", ec);
  }

  static int Flag(const fs::path& install) {
    return std::atoi(IniValue(install / "config" / "liveupdatecfg_ex.ini", "LIVEUPDATE_FLAG").c_str());
  }
  static std::string InstalledId(const fs::path& install) {
    return IniValue(install / "config" / "liveupdatecfg.ini", "LIVEUPDATE_ID");
  }
  // The upgrade report's steps as "code:success", in the order recorded.
  static std::vector<std::string> ReportSteps(const fs::path& install) {
    std::vector<std::string> steps;
    Json::Value root;
    std::istringstream text(testsupport::ReadFile(install / "config" / "upgradedetail.json"));
    if (!Json::parseFromStream(Json::CharReaderBuilder(), text, &root, nullptr)) return steps;
    for (const Json::Value& step : root["detail_info"]["process_list"])
      steps.push_back(std::to_string(step["process_code"].asInt()) + ":" +
                      (step["process_success"].asBool() ? "1" : "0"));
    return steps;
  }
  static bool UpdateFolderEmpty(const fs::path& install) {
    std::error_code ec;
    return !fs::exists(install / "update", ec) || fs::is_empty(install / "update", ec);
  }
  // The paths of the requests for packages, in order.
  std::vector<std::string> PackageRequests() const {
    std::vector<std::string> paths;
    for (const std::string& line : m_server->LogLines()) {
      Json::Value request;
      std::istringstream text(line);
      if (Json::parseFromStream(Json::CharReaderBuilder(), text, &request, nullptr) &&
          request["path"].asString().find(".zip") != std::string::npos)
        paths.push_back(request["path"].asString());
    }
    return paths;
  }
  std::string Zip(size_t index) const { return "/packs/" + m_names[index] + ".zip"; }

  testsupport::CTempFolder m_temp;
  std::unique_ptr<testbed::CTestbedProcess> m_server;
  std::vector<std::string> m_names;  // full, base 1, patch to 2, patch to 3
  std::vector<fs::path> m_installs;
};

}  // namespace ferrowintest
