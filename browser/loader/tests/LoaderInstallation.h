// Installations of the loader's test host: the host under the name the test chooses, the core
// and engine libraries under the names the loader loads them by, this machine's number and the
// remote limit, and a private folder for the user's general configuration. The libraries note
// their load and every call in the installation's calls.jsonl.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/loader/tests/LoaderTestSupport.h"
#include "platform/win32.h"

namespace loader_testing {

using testsupport::RunResult;

inline constexpr char kLoaderHost[] = "browser_loader_host";
inline constexpr char kEngine[] = "browser_double_engine.dll";
inline constexpr char kCore[] = "browser_double_core.dll";
inline constexpr char kCoreWithoutInit[] = "browser_double_core_noinit.dll";
inline constexpr char kCoreWithoutFactory[] = "browser_double_core_nofactory.dll";
inline constexpr char kCoreWithNullFactory[] = "browser_double_core_nullfactory.dll";

inline constexpr char kNewEngine[] = "NewCefEngine/libcef.dll";
inline constexpr char kNewCore[] = "NewCefEngine/KWBrowserCore.dll";
inline constexpr char kOldEngine[] = "libcef.dll";
inline constexpr char kOldCore[] = "BrowserEngine.dll";

// The program folder is the temporary folder itself or a folder below it; the user's folder
// and the call records stay at the top.
class CLoaderInstallation : public CProgramFolder {
 public:
  explicit CLoaderInstallation(const std::string& programFolder = "") : m_program(programFolder) {
    std::filesystem::create_directories(Root());
    std::filesystem::create_directory(Native("user"));
    std::filesystem::permissions(Native("user"), std::filesystem::perms::owner_all);
  }

  // The program folder's path, and a path below it.
  std::string Root() const { return m_program.empty() ? Native() : Native(m_program); }
  std::string Root(const std::string& name) const { return Root() + "/" + name; }
  std::string InProgram(const std::string& name) const { return m_program.empty() ? name : m_program + "/" + name; }

  // A library copied into the program folder under its loaded name, e.g. Library(kCore, kNewCore).
  void Library(const char* library, const std::string& asName) const { Install(library, InProgram(asName)); }
  // Both cores and both engine libraries.
  void AllLibraries() const {
    for (const char* name : {kNewEngine, kOldEngine}) Library(kEngine, name);
    for (const char* name : {kNewCore, kOldCore}) Library(kCore, name);
  }
  void MachineNumber(int number) const {
    Put(InProgram("config/NewCefLocalConfig.ini"), "[CefSettings]\r\nSwitchRatio=" + std::to_string(number) + "\r\n");
  }
  // The remote limit in the (default) last user's workspace.
  void Limit(int limit) const {
    Put(InProgram("config/Template/path.ini"), "[default]\r\nworkspace=ws\r\n");
    Put(InProgram("ws/commonConfig.view.txt"),
        "{\"keyValueConfig\":{\"switches\":[{\"key\":\"NotXPSysUseNewCef\",\"value\":" + std::to_string(limit) +
            "}]}}");
  }
  // The user's general configuration, as file text.
  void GeneralConfig(const std::string& text) const { Write("user/GeneralConfig.ini", text); }
  // A value of the general configuration; "absent" when it holds none.
  std::string Flag(const char* section, const char* key) const {
    wchar_t value[64] = {};
    GetPrivateProfileStringW(win32::Utf8ToWide(section).c_str(), win32::Utf8ToWide(key).c_str(), L"absent", value, 64,
                             win32::Utf8ToWide(Native("user/GeneralConfig.ini")).c_str());
    return win32::WideToUtf8(value);
  }

  // Runs the host, installed at `hostAt` of the program folder, from `workingFolder` of it ("":
  // the program folder).
  RunResult Run(const std::vector<std::string>& commands, const std::string& hostAt = "orbapp.exe",
                const std::string& workingFolder = "") const {
    if (!workingFolder.empty()) std::filesystem::create_directories(Root(workingFolder));
    return testsupport::RunProgram(Install(kLoaderHost, InProgram(hostAt)), commands,
                                   testsupport::HostOptions({{"MISCKIT_USER_DIR", Native("user")},
                                                             {"BROWSER_DOUBLE_CALL_LOG", Native("calls.jsonl")}},
                                                            workingFolder.empty() ? Root() : Root(workingFolder)));
  }
  // The log lines of a program in `folder` of the program folder ("": the program folder).
  std::vector<std::string> Lines(const std::string& folder = "") const {
    return LogLines(*this, folder.empty() ? m_program : InProgram(folder));
  }

  // The libraries' records.
  std::vector<Json::Value> Calls() const { return testsupport::ReadJsonLines(Native("calls.jsonl")); }
  // "<library below the program folder> <call>" for each record, in order.
  std::vector<std::string> CallList() const {
    std::vector<std::string> list;
    for (const Json::Value& record : Calls()) {
      std::string library = record["library"].asString();
      if (library.rfind(Root() + "/", 0) == 0) library = library.substr(Root().size() + 1);
      list.push_back(library + " " + record["call"].asString());
    }
    return list;
  }

 private:
  std::string m_program;
};

// Whether `lines` hold lines matching `patterns` in this order, other lines between them
// allowed. In a pattern "#" stands for a whole number and "*" for any text (see Like).
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& patterns) {
  size_t at = 0;
  for (const std::string& pattern : patterns) {
    while (at < lines.size() && !Like(lines[at], pattern)) ++at;
    if (at == lines.size()) {
      std::string all;
      for (const std::string& line : lines) all += "\n  " + line;
      return ::testing::AssertionFailure() << "no line (in order) like: " << pattern << "\nlines:" << all;
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

inline size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace loader_testing
