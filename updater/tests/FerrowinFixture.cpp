#include "testsupport/SampleInstallation.h"
#include "FerrowinFixture.h"

#include "ClientProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace ferrowintest {

const char* const kClientTitle = "青川终端";

namespace {

void CopyProgram(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
}

}  // namespace

CSampleInstall::CSampleInstall(const fs::path& folder, const InstallOptions& options) : m_folder(folder) {
  fs::create_directories(folder / "config");
  const fs::path served = folder.parent_path() / (folder.filename().string() + ".server");
  fs::create_directories(served / "packs");
  testutil::WriteFile(served / "packs" / "servicepacksNum.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<ServicePacksNum build_option=\"1.0.0\" VERSION_ID=\"1.0.0\" LIVEUPDATE_ID=\"5\" "
                      "LIVEUPDATE_SUB_ID=\"0\"/>\n");
  m_server = std::make_unique<testbed::CTestbedProcess>(served.string());
  const std::string packs = m_server->Start() ? m_server->Url("/packs") : "http://127.0.0.1:9/packs";
  CopyProgram(fs::path(SUITE_BIN_DIR) / "ferrowin.exe", folder / "ferrowin.exe");
  CopyProgram(testsupport::SampleClientPath(), folder / "orbapp.exe");
  if (!options.tradeBinFile.empty()) CopyProgram(testsupport::SampleClientPath(), folder / options.tradeBinFile);
  std::ostringstream ini;
  ini << "[LIVEUPDATE_CFG]\r\n"
      << "OUTSIDE_DOWNLOAD_URL=" << packs << "\r\n"
      << "BIN_FILE=orbapp.exe\r\n"
      << "TRADE_BIN_FILE=" << options.tradeBinFile << "\r\n"
      << "SPLASH_BMP_FILE=splash.bmp\r\n"
      << "LIVEUPDATE_DIALOG_WINDOW_NAME=青川升级\r\n"
      << "LIVEUPDATE_VERSION=1.0.0\r\n"
      << "LIVEUPDATE_PRODUCT_VERSION=1.0.0\r\n"
      << "LIVEUPDATE_ID=5\r\n"
      << "STATUS_BAR_TEXT_COLOR=" << options.textColor << "\r\n";
  testutil::WriteFile(folder / "config" / "liveupdatecfg.ini", ini.str());
  testutil::WriteFile(folder / "config" / "liveupdatecfg_ex.ini",
                      "[LIVEUPDATE_CFG]\r\nLIVEUPDATE_FLAG=" + std::to_string(options.liveUpdateFlag) + "\r\n");
  testutil::WriteFile(folder / "update.ini", "[update]\r\nversion=5\r\n");
  testutil::WriteFile(folder / "orb7_filelist.lst", "orbapp.exe\r\nconfig\\liveupdatecfg.ini\r\n");
}

CSampleInstall::~CSampleInstall() {
  for (const char* program : {"ferrowin.exe", "orbapp.exe", "dealhost.exe", "KWWeb.exe"})
    KillProcessByPath(win32::Utf8ToWide((m_folder / program).string()));
}

std::string CSampleInstall::Log() const {
  std::error_code ec;
  return fs::exists(m_folder / "Logs" / "ferrowin.log", ec) ? testutil::ReadFile(m_folder / "Logs" / "ferrowin.log") : "";
}

std::string CSampleInstall::ClientEvents() const {
  std::error_code ec;
  return fs::exists(m_folder / "client-events.log", ec) ? testutil::ReadFile(m_folder / "client-events.log") : "";
}

std::vector<pid_t> CSampleInstall::ClientPids(const std::string& event) const {
  std::vector<pid_t> pids;
  std::istringstream lines(ClientEvents());
  std::string word;
  pid_t pid = 0;
  std::string rest;
  while (lines >> word >> pid) {
    if (word == event) pids.push_back(pid);
    std::getline(lines, rest);
  }
  return pids;
}

CProcess::CProcess(const fs::path& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env) {
  std::vector<std::string> argStrings{program.string()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) merged[std::string(*e, eq - *e)] = eq + 1;
  }
  for (const auto& [key, value] : env) merged[key] = value;
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : merged) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&m_pid, argStrings[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
}

CProcess::~CProcess() {
  if (m_pid > 0 && Running()) Kill();
}

bool CProcess::Running() {
  if (m_pid <= 0 || m_status != -1) return false;
  int status = 0;
  pid_t done = waitpid(m_pid, &status, WNOHANG);
  if (done == 0) return true;
  m_status = done == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  return false;
}

int CProcess::Wait(std::chrono::seconds limit) {
  WaitFor([this] { return !Running(); }, limit);
  return Running() ? -1 : m_status;
}

void CProcess::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  Wait(std::chrono::seconds(30));
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool PidAlive(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  // A zombie (ended, not yet reaped by its parent) counts as gone.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

void KillPid(pid_t pid) {
  if (pid > 0) kill(pid, SIGKILL);
  WaitFor([pid] { return !PidAlive(pid); }, std::chrono::seconds(30));
}

std::map<std::string, std::string> HeadlessEnv(const fs::path& folder) {
  return {{"QT_QPA_PLATFORM", "offscreen"},
          {"PLATFORM_MESSAGEBOX_SCRIPT", (folder / "boxes.txt").string()},
          {"PLATFORM_MESSAGEBOX_TRANSCRIPT", (folder / "boxes.jsonl").string()}};
}

}  // namespace ferrowintest
