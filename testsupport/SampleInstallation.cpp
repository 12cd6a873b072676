#include "testsupport/SampleInstallation.h"

#include <cstdlib>
#include <sstream>

#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"

namespace testsupport {

std::string SampleClientPath() { return std::string(SUITE_TEST_BIN_DIR) + "/sample_client"; }

const CSampleLayout& CSampleLayout::Get(SampleClients clients) {
  if (clients == SampleClients::kShells) {
    static const CSampleLayout s_shells(clients);
    return s_shells;
  }
  static const CSampleLayout s_sample(clients);
  return s_sample;
}

CSampleLayout::CSampleLayout(SampleClients clients) {
  const RunResult run = RunProgram("bash",
                                   {SUITE_SOURCE_DIR "/testbed/sample/lay-out-sample", "--client",
                                    clients == SampleClients::kShells ? "shells" : "sample", SUITE_BUILD_DIR,
                                    m_dir.Native(), "http://127.0.0.1:9/packs"},
                                   Quiet(OnPath()));
  m_ready = run.code == 0;
}

std::vector<std::string> CSampleLayout::PackageNames() const {
  std::vector<std::string> names;
  const std::string list = ReadFile(Packs() / "servicepacksNum.xml");
  for (size_t at = list.find("\n  <"); at != std::string::npos; at = list.find("\n  <", at + 1))
    names.push_back(list.substr(at + 4, list.find(' ', at + 4) - at - 4));
  return names;
}

void CopySampleVersion(int version, const fs::path& folder, const std::string& packageUrl, SampleClients clients) {
  fs::copy(CSampleLayout::Get(clients).Version(version), folder, fs::copy_options::recursive);
  WriteFile(folder / "InternalDownloadURL.ini", "[DownloadURL]\r\nDefaultDownloadURL=" + packageUrl + "\r\n");
}

std::string ClientEvents(const fs::path& folder) { return ReadFile(folder / "client-events.log"); }

std::vector<pid_t> ClientPids(const fs::path& folder, const std::string& event) {
  std::vector<pid_t> pids;
  std::istringstream lines(ClientEvents(folder));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    pid_t pid = 0;
    if (words >> word >> pid && word == event) pids.push_back(pid);
  }
  return pids;
}

void EndProgramsIn(const fs::path& folder) {
  std::error_code ec;
  const std::string prefix = folder.string() + "/";
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const pid_t pid = std::atoi(entry.path().filename().c_str());
    std::error_code unreadable;
    const std::string image = fs::read_symlink(entry.path() / "exe", unreadable).string();
    if (pid > 0 && !unreadable && image.rfind(prefix, 0) == 0) KillProcess(pid);
  }
}

}  // namespace testsupport
