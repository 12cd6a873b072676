/*
 * Gives tests shared, read-only sample layouts and private copies of them. Get builds one layout
 * object per kind, whose constructor runs the bash layout script and keeps whether it succeeded.
 * The copy functions hold a shared flock beside the layout while fs::copy reads it. The rest reads
 * a copied folder's event log and ends processes running from it.
 */
#include "testsupport/SampleInstallation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"

namespace testsupport {

namespace {

const char* KindName(SampleClients clients) { return clients == SampleClients::kShells ? "shells" : "sample"; }

}  // namespace

// Holds the layout's lock shared while a copy is read from it, so that sample-layout never
// replaces a layout under a reader (it lays out again only after the build changed).
class CSampleLayoutReading {
 public:
  explicit CSampleLayoutReading(const CSampleLayout& layout) {
    // The lock file sits beside the layout folder and is named after the kind, so "sample.lock"
    // and "shells.lock" guard their layouts apart; LOCK_SH lets readers overlap until the
    // destructor closes the descriptor.
    const fs::path lock = layout.m_dir.parent_path() / (std::string(KindName(layout.m_clients)) + ".lock");
    m_fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd >= 0) flock(m_fd, LOCK_SH);
  }
  ~CSampleLayoutReading() {
    if (m_fd >= 0) close(m_fd);
  }
  CSampleLayoutReading(const CSampleLayoutReading&) = delete;
  CSampleLayoutReading& operator=(const CSampleLayoutReading&) = delete;

 private:
  int m_fd = -1;
};

std::string SampleClientPath() { return std::string(SUITE_TEST_BIN_DIR) + "/sample_client"; }

// Function-local statics: each kind is checked once per process, on first use, and later calls
// share that object.
const CSampleLayout& CSampleLayout::Get(SampleClients clients) {
  if (clients == SampleClients::kShells) {
    static const CSampleLayout s_shells(clients);
    return s_shells;
  }
  static const CSampleLayout s_sample(clients);
  return s_sample;
}

CSampleLayout::CSampleLayout(SampleClients clients)
    : m_clients(clients), m_dir(fs::path(SUITE_BUILD_DIR) / "tests" / "sample-layout" / KindName(clients)) {
  // Current already when the CTest fixture ran before this test: then only a check.
  const RunResult run = RunProgram(
      "bash", {SUITE_SOURCE_DIR "/testbed/sample/sample-layout", SUITE_BUILD_DIR, KindName(clients)}, Quiet(OnPath()));
  m_ready = run.code == 0;
}

std::vector<std::string> CSampleLayout::PackageNames() const {
  std::vector<std::string> names;
  const std::string list = ReadFile(Packs() / "servicepacksNum.xml");
  // Takes each line that starts with exactly two spaces and '<', keeping the word after '<' up to
  // the next space: "\n  <full size=1" gives "full".
  for (size_t at = list.find("\n  <"); at != std::string::npos; at = list.find("\n  <", at + 1))
    names.push_back(list.substr(at + 4, list.find(' ', at + 4) - at - 4));
  return names;
}

void CopySampleVersion(int version, const fs::path& folder, const std::string& packageUrl, SampleClients clients) {
  const CSampleLayout& layout = CSampleLayout::Get(clients);
  {
    // The lock covers only the read of the shared layout; the download setting is written into the
    // private copy after it is released.
    CSampleLayoutReading reading(layout);
    fs::copy(layout.Version(version), folder, fs::copy_options::recursive);
  }
  WriteFile(folder / "InternalDownloadURL.ini", "[DownloadURL]\r\nDefaultDownloadURL=" + packageUrl + "\r\n");
}

void CopySamplePacks(const fs::path& packs, SampleClients clients) {
  const CSampleLayout& layout = CSampleLayout::Get(clients);
  CSampleLayoutReading reading(layout);
  fs::create_directories(packs.parent_path());
  fs::copy(layout.Packs(), packs, fs::copy_options::recursive);
}

std::string ClientEvents(const fs::path& folder) { return ReadFile(folder / "client-events.log"); }

std::vector<pid_t> ClientPids(const fs::path& folder, const std::string& event) {
  std::vector<pid_t> pids;
  std::istringstream lines(ClientEvents(folder));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    pid_t pid = 0;
    // A line counts when its first word equals `event` and a number follows: "started 1234" gives
    // 1234 for "started"; other lines are skipped.
    if (words >> word >> pid && word == event) pids.push_back(pid);
  }
  return pids;
}

void EndProgramsIn(const fs::path& folder) {
  std::error_code ec;
  // The trailing slash keeps folder "/t/a" from matching programs under "/t/ab".
  const std::string prefix = folder.string() + "/";
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const pid_t pid = std::atoi(entry.path().filename().c_str());
    std::error_code unreadable;
    const std::string image = fs::read_symlink(entry.path() / "exe", unreadable).string();
    if (pid > 0 && !unreadable && image.rfind(prefix, 0) == 0) KillProcess(pid);
  }
}

}  // namespace testsupport
