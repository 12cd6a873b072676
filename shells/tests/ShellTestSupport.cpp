/*
 * Builds throwaway shell installations for tests, starts shells from them and reads what the runs
 * leave behind. CShellInstallation links the libraries and both shells into its sub-folder and
 * writes the configuration files a shell checks, using an object name that is unique per process
 * and per installation. Environment then points message boxes, MiscKit's state and the preloaded
 * probe at files of that installation. CShellRun starts the program with that environment; tests
 * poll the log with WaitForLine or talk to the probe, and WaitForProbe must succeed before Probe,
 * PostToProbe or PostWithWinPost can reach the probe's window. ReadLog splits LogKit lines, and
 * Texts, Tagged, InOrder and Contains filter and check them.
 */
#include <json/reader.h>

#include "ShellTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shells/tests/ShellProbeMessages.h"
#include "testsupport/Files.h"
#include "testsupport/WaitUntil.h"
#include "testsupport/qt/QtTestApplication.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace shelltest {

namespace {

// The shells' tests make windows, or read their children while the event loop runs.
const bool s_qt = testsupport::UseQtTestApplication();

// Hard links where the file system allows them (the libraries are large), copies otherwise.
void LinkOrCopy(const std::string& from, const std::string& to) {
  // The target's folder must exist before a link or a copy can be made in it.
  fs::create_directories(fs::path(to).parent_path());
  std::error_code ec;
  // The error code keeps a failed link from throwing. A link also fails when the target already
  // exists, and the copy then overwrites it.
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The object name goes into three elements, so each installation's configuration names only this
// test's objects.
std::string AppConfigXml(const std::string& objectName) {
  // clang-format off
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <app>\n    <name>青川终端</name>\n"
         "    <object_name>" + objectName + "</object_name>\n"
         "    <update_app_name>青川启动器 " + objectName + "</update_app_name>\n"
         "    <mapping_handle_name>progress " + objectName + "</mapping_handle_name>\n"
         "    <bugtrap_operation>save</bugtrap_operation>\n  </app>\n</root>\n";
  // clang-format on
}

// Counts the installations made in this process; the constructor appends it to the process id to
// make object names unique.
int s_installations = 0;

}  // namespace

// Lines without a "] " after the second space are skipped. For "<date> <time> 20000 [Shell]
// started", the level is the text between the second space and the space before "[", which is
// "20000"; the channel is "Shell" and the text is "started".
std::vector<CLogLine> ReadLog(const std::string& path) {
  std::vector<CLogLine> lines;
  std::istringstream text(testsupport::ReadFile(path));
  for (std::string line; std::getline(text, line);) {
    // "<date> <time> <level> [<channel>] <text>"
    size_t first = line.find(' ');
    // Each search starts only if the one before it found something, so npos carries through to the
    // check below.
    size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    size_t open = second == std::string::npos ? second : line.find('[', second);
    size_t close = open == std::string::npos ? open : line.find("] ", open);
    if (close == std::string::npos) continue;
    CLogLine entry;
    // The length leaves out the space between the level and "[". A level that does not parse reads
    // as 0.
    entry.level = std::atoi(line.substr(second + 1, open - second - 2).c_str());
    entry.channel = line.substr(open + 1, close - open - 1);
    entry.text = line.substr(close + 2);
    lines.push_back(entry);
  }
  return lines;
}

std::vector<std::string> Texts(const std::vector<CLogLine>& lines, const std::string& channel, int level) {
  std::vector<std::string> texts;
  for (const CLogLine& line : lines)
    if (line.channel == channel && line.level == level) texts.push_back(line.text);
  return texts;
}

std::vector<std::string> Tagged(const std::vector<CLogLine>& lines, int level) {
  std::vector<std::string> texts;
  for (const CLogLine& line : lines)
    if (line.level == level) texts.push_back("[" + line.channel + "] " + line.text);
  return texts;
}

::testing::AssertionResult InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& expected) {
  // An expected text ending in "*" compares only the prefix before the star, so "Load*" matches
  // "Loaded 3".
  auto matches = [](const std::string& text, const std::string& wanted) {
    if (!wanted.empty() && wanted.back() == '*')
      return text.compare(0, wanted.size() - 1, wanted, 0, wanted.size() - 1) == 0;
    return text == wanted;
  };
  // Greedy matching: each text can advance at most one expected entry, and an empty expected list
  // always succeeds.
  size_t at = 0;
  for (const std::string& text : texts)
    if (at < expected.size() && matches(text, expected[at])) ++at;
  if (at == expected.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const std::string& text : texts) all += "\n  " + text;
  // at points to the first expected text that was never matched, and every line follows it.
  return ::testing::AssertionFailure() << "missing, in this order: \"" << expected[at] << "\"; the lines were:" << all;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

CShellInstallation::CShellInstallation(const std::string& program, const std::string& subFolder) : m_sub(subFolder) {
  // pid plus counter keeps object names apart between parallel test processes and between
  // installations of one test.
  m_objectName = "shell-test " + std::to_string(getpid()) + "-" + std::to_string(++s_installations);
  m_program = program;
  // Only regular files are linked: the shared libraries and the two shells. Other programs in the
  // build folder are left out.
  for (const fs::directory_entry& entry : fs::directory_iterator(SUITE_BIN_DIR)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() &&
        (EndsWith(name, ".dll") || EndsWith(name, ".so") || name == "orbapp.exe" || name == "dealhost.exe"))
      LinkOrCopy(entry.path().string(), Native(Sub(name)));
  }
  // The probe and ferrowin.exe come from their own build folders and go beside the shells.
  LinkOrCopy(std::string(SUITE_TEST_BIN_DIR) + "/shell_probe.so", Native(Sub("shell_probe.so")));
  LinkOrCopy(std::string(OUTSIDE_DOUBLES_DIR) + "/ferrowin.exe", Native(Sub("ferrowin.exe")));
  PutFile("Update.ini", "[Update]\r\nBasePackageId=1\r\n");
  PutFile("config/liveupdatecfg.ini",
          "[LIVEUPDATE_CFG]\r\nBIN_FILE=orbapp.exe\r\nTRADE_BIN_FILE=dealhost.exe\r\n"
          "LIVEUPDATE_ID=1\r\n");
  PutFile("orb7_filelist.lst", "orbapp.exe\r\ndealhost.exe\r\nferrowin.exe\r\n");
  PutFile("config/app_cfg.xml", AppConfigXml(m_objectName));
  PutFile("tradeConfig/app_cfg.xml", AppConfigXml(m_objectName));
  // MiscKit keeps the user's state in a private folder.
  fs::create_directories(Native("user"));
  // The 0700 mode makes the user folder private to the owner.
  chmod(Native("user").c_str(), 0700);
  // Starts with an empty message box script; Environment points PLATFORM_MESSAGEBOX_SCRIPT at this
  // file.
  Write("script", "");
}

std::string CShellInstallation::Path(const std::string& name) const {
  // An empty name gives the sub-folder itself, or the installation root when there is no
  // sub-folder.
  if (name.empty()) return m_sub.empty() ? Native() : Native(m_sub);
  return Native(Sub(name));
}

std::string CShellInstallation::RuntimeLog() const {
  // The choice depends only on the program name: dealhost.exe logs to RuntimeTrade.log and every
  // other program logs to Runtime.log.
  return Path(m_program == "dealhost.exe" ? "Logs/RuntimeTrade.log" : "Logs/Runtime.log");
}

std::vector<CLogLine> CShellInstallation::Log(const std::string& file) const {
  return ReadLog(file.empty() ? RuntimeLog() : Path(file));
}

std::vector<Json::Value> CShellInstallation::Calls(const std::string& call) const {
  return CallsNamed(ReadJsonLines(Path("Logs/outside-calls.jsonl")), call);
}

std::vector<Json::Value> CShellInstallation::MonitorRecords(const std::string& call) const {
  return CallsNamed(ReadJsonLines(Path("Logs/MonitorRecords.jsonl")), call);
}

std::vector<Json::Value> CShellInstallation::Transcript() const { return ReadJsonLines(Native("transcript.jsonl")); }

void CShellInstallation::Remove(const std::string& name) const { fs::remove_all(Native(Sub(name))); }

std::map<std::string, std::string> CShellInstallation::Environment(bool probe) const {
  std::map<std::string, std::string> env{
      {"QT_QPA_PLATFORM", "offscreen"},
      {"PLATFORM_MESSAGEBOX_SCRIPT", Native("script")},
      {"PLATFORM_MESSAGEBOX_TRANSCRIPT", Native("transcript.jsonl")},
      {"MISCKIT_USER_DIR", Native("user")},
      {"MISCKIT_DPI", "96"},
  };
  // Preloading the probe library puts a probe window into the shell; CShellRun::WaitForProbe later
  // reads that window's handle.
  if (probe) env["LD_PRELOAD"] = Path("shell_probe.so");
  return env;
}

CShellRun::CShellRun(const CShellInstallation& installation, bool probe,
                     const std::map<std::string, std::string>& extraEnvironment)
    : m_installation(&installation), m_folder(installation.Path()) {
  std::map<std::string, std::string> env = installation.Environment(probe);
  // Assigned after the defaults, so the extra entries replace the installation's values for the
  // same key.
  for (const auto& [key, value] : extraEnvironment) env[key] = value;
  // The working folder is the installation root, not the sub-folder that holds the program.
  m_program =
      std::make_unique<CRunningProgram>(installation.Program(), std::vector<std::string>{}, env, installation.Native());
}

CShellRun::CShellRun(const std::string& program, const std::map<std::string, std::string>& environment)
    : m_folder(fs::path(program).parent_path().string()) {
  m_program = std::make_unique<CRunningProgram>(program, std::vector<std::string>{}, environment, m_folder);
}

std::string CShellRun::LogPath(const std::string& file) const {
  if (m_installation) return file.empty() ? m_installation->RuntimeLog() : m_installation->Path(file);
  // Without an installation, logs are taken relative to the program's own folder.
  return m_folder + "/" + (file.empty() ? std::string("Logs/Runtime.log") : file);
}

bool CShellRun::WaitForLine(const std::string& text, const std::string& file) const {
  // Each poll rereads and reparses the whole log: every 20 ms for up to 90 seconds. Only lines at
  // level 20000 count.
  return testsupport::WaitUntil(
      [&] {
        for (const CLogLine& line : ReadLog(LogPath(file)))
          if (line.level == 20000 && line.text == text) return true;
        return false;
      },
      std::chrono::seconds(90), std::chrono::milliseconds(20));
}

bool CShellRun::WaitForProbe() {
  // Reads at most 50 output lines and stops as soon as a "ready" line has set the window.
  for (int i = 0; i < 50 && !m_probe; ++i) {
    std::string line = m_program->ReadLine(90);
    // An empty read ends the wait, and the probe stays unset.
    if (line.empty()) return false;
    Json::Value value;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // Lines that are not JSON, or not the "ready" message, are skipped.
    if (reader->parse(line.data(), line.data() + line.size(), &value, nullptr) && value["probe"] == "ready")
      m_probe = win32::IntToHandle(value["window"].asInt());
  }
  return m_probe != nullptr;
}

Json::Value CShellRun::Probe(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a probe window, or when posting fails, the result is a null Json::Value.
  if (!m_probe || !PostMessageW(m_probe, message, wParam, lParam)) return Json::Value();
  for (int i = 0; i < 50; ++i) {
    std::string line = m_program->ReadLine(90);
    if (line.empty()) break;
    Json::Value value;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // Output lines other than the probe's "state" answer are skipped, for at most 50 lines.
    if (reader->parse(line.data(), line.data() + line.size(), &value, nullptr) && value["probe"] == "state")
      return value;
  }
  return Json::Value();
}

bool CShellRun::PostToProbe(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_probe && PostMessageW(m_probe, message, wParam, lParam);
}

int CShellRun::PostWithWinPost(const std::string& message) {
  // The main frame's handle comes from the probe's state answer, so the probe must be ready first.
  HWND frame = win32::IntToHandle(Probe(kProbeState)["frame"].asInt());
  wchar_t title[256] = {}, className[256] = {};
  // The result is -1 when there is no frame, or when its title or class cannot be read.
  // GetWindowTextW also returns 0 for an empty title.
  if (!frame || !GetWindowTextW(frame, title, 256) || !GetClassNameW(frame, className, 256)) return -1;
  // winpost finds the window by class, title and process id.
  RunResult result = RunProgram(std::string(SUITE_BIN_DIR) + "/winpost",
                                {"--class", win32::WideToUtf8(className), "--title", win32::WideToUtf8(title), "--pid",
                                 std::to_string(Pid()), message});
  return result.code;
}

}  // namespace shelltest
