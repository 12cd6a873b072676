// The crash reporter in a program set up like a shell, crashed from outside or by itself (a
// stack overflow off its main thread too): handlers and report in their order, the report's
// content and rights, the process ending as crashed, and a hanging handler cut off.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "testsupport/HostProgram.h"
#include "testsupport/Files.h"

using namespace testsupport;

namespace {

struct CrashCase {
  const char* mode;
  int sent;      // the signal the test sends; 0: the program crashes by itself
  int expected;  // the signal the program ends with
  const char* reports;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.mode; }

class CrashReporterTest : public ::testing::TestWithParam<CrashCase> {};

// Files a shell attaches: one present, one a link to a file that must not leave the machine's
// other places, a folder, and one missing.
void LayOutProgramFolder(const CProgramFolder& folder) {
  folder.Put("Logs/Runtime.log", "the runtime log\n");
  folder.Put("private/key.txt", "not for reports\n");
  std::filesystem::create_symlink(folder.Native("private/key.txt"), folder.Native("Logs/secret-link.log"));
}

std::vector<std::filesystem::path> ReportFolders(const std::string& base) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec))
    if (entry.is_directory()) found.push_back(entry.path());
  return found;
}

unsigned Mode(const std::filesystem::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

}  // namespace

TEST_P(CrashReporterTest, HandlersRunAroundTheReportAndTheProcessEndsAsCrashed) {
  const CrashCase& c = GetParam();
  CProgramFolder folder;
  LayOutProgramFolder(folder);
  std::string host = folder.Install("crashreport_host", "orbapp.exe");
  CRunningProgram program(host, {c.mode});
  ASSERT_EQ(program.ReadLine(), "ready");
  if (c.sent) {
    ASSERT_EQ(kill(program.Pid(), c.sent), 0);
  }
  program.Wait();
  EXPECT_EQ(program.Signal(), c.expected);

  EXPECT_EQ(testsupport::ReadFile(folder.Native("sequence.txt")), "pre reports=0 param=11\npost reports=1 param=22\n");

  std::vector<std::filesystem::path> reports = ReportFolders(folder.Native(c.reports));
  ASSERT_EQ(reports.size(), 1u);
  const std::filesystem::path& report = reports[0];
  EXPECT_EQ(Mode(report), 0700u);
  EXPECT_EQ(Mode(report / "report.txt"), 0600u);
  std::string text = testsupport::ReadFile(report / "report.txt");
  std::string signalLine =
      "signal: " + std::to_string(c.expected) + (c.expected == SIGSEGV ? " (SIGSEGV)" : " (SIGABRT)");
  EXPECT_NE(text.find(signalLine + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("process: " + std::to_string(program.Pid()) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  application: 青川终端\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  flags: 7\n"), std::string::npos) << text;
  EXPECT_NE(text.find("backtrace:\n"), std::string::npos) << text;
  if (c.sent) {
    EXPECT_NE(text.find("sent by process: " + std::to_string(getpid()) + "\n"), std::string::npos) << text;
  }
  if (std::string(c.mode) == "fault") {
    EXPECT_NE(text.find("address: 0x0000000000000000\n"), std::string::npos) << text;
  }

  // Files that exist at the crash are copied, finfo.txt after the pre-error handler wrote it;
  // the link, the folder and the missing file are not.
  EXPECT_EQ(testsupport::ReadFile(report / "files/01-Runtime.log"), "the runtime log\n");
  EXPECT_EQ(testsupport::ReadFile(report / "files/04-finfo.txt"), "written by the pre-error handler\n");
  EXPECT_EQ(Mode(report / "files/01-Runtime.log"), 0600u);
  EXPECT_NE(text.find("  link, not copied: " + folder.Native("Logs/secret-link.log")), std::string::npos) << text;
  EXPECT_NE(text.find("  not a regular file, not copied: " + folder.Native("Logs")), std::string::npos) << text;
  EXPECT_NE(text.find("  missing: " + folder.Native("config/UserOwnerId.ini")), std::string::npos) << text;
  size_t copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(report / "files")) {
    (void)entry;
    ++copies;
  }
  EXPECT_EQ(copies, 2u);

  std::vector<Json::Value> calls = ReadJsonLines(folder.Native("Logs/outside-calls.jsonl"));
  ASSERT_EQ(calls.size(), 13u);
  EXPECT_EQ(calls[0]["call"].asString(), "BT_SetAppName");
  EXPECT_EQ(calls[0]["args"]["appName"].asString(), "青川终端");
  EXPECT_EQ(calls[10]["call"].asString(), "BT_InstallSehFilter");
  EXPECT_EQ(calls[12]["call"].asString(), "BT_SetActivityType");
}

INSTANTIATE_TEST_SUITE_P(, CrashReporterTest,
                         ::testing::Values(CrashCase{"save", SIGSEGV, SIGSEGV, "crash"},
                                           CrashCase{"send", SIGSEGV, SIGSEGV, "crash/pending"},
                                           CrashCase{"abort", 0, SIGABRT, "crash/pending"},
                                           CrashCase{"fault", 0, SIGSEGV, "crash/pending"},
                                           CrashCase{"overflow", 0, SIGSEGV, "crash/pending"}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.mode); });

TEST(CrashReporter, AHangingPreErrorHandlerIsCutOffAndTheProcessStillEndsAsCrashed) {
  CProgramFolder folder;
  LayOutProgramFolder(folder);
  std::string host = folder.Install("crashreport_host", "orbapp.exe");
  CRunningProgram program(host, {"hang"}, {{"CRASHREPORTER_TIME_LIMIT", "1"}});
  ASSERT_EQ(program.ReadLine(), "ready");
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(program.Pid(), SIGSEGV), 0);
  program.Wait(60);
  EXPECT_EQ(program.Signal(), SIGSEGV);
  // Well under the wait's limit, on a loaded machine too.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(testsupport::ReadFile(folder.Native("sequence.txt")), "pre reports=0 param=11\n");
}
