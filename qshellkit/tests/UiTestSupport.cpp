/*
 * Lets a Qt test run again in a fresh process inside a temporary installation: the outer process
 * installs a copy of its own program with the given files, runs only the current test there with
 * an environment variable set to "1", and checks the outcome, while the copy sees the variable and
 * runs the body. Alongside are helpers the bodies use: a Qt application with a test font, event
 * pumping, a native host frame, an output folder and function pointers into a library loaded by
 * file name.
 */
#include "UiTestSupport.h"

#include <errno.h>
#include <unistd.h>

#include <QDir>

#include <cstdlib>

#include "outside/testing/HostProgram.h"
#include "testsupport/qt/QtTestApplication.h"

namespace shellui {

namespace {

const char kInstallationVariable[] = "QSHELLKIT_UI_IN_INSTALLATION";

}  // namespace

bool InInstallation() {
  const char* value = std::getenv(kInstallationVariable);
  // Only exactly "1" counts; unset or any other value means the outer process.
  return value && std::string(value) == "1";
}

void RunInInstallation(const std::map<std::string, std::string>& files) {
  // The running test program, by its name in build/tests: other Qt test programs share this.
  const std::string name = program_invocation_short_name;
  outside_testing::CProgramFolder folder;
  const std::string program = folder.Install(name, name);
  for (const auto& [name, content] : files) folder.Put(name, content);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The filter names just this suite and test, so the copy runs one test.
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  outside_testing::CRunResult run =
      outside_testing::RunProgram(program, {filter}, {{kInstallationVariable, "1"}}, folder.Native());
  EXPECT_EQ(run.code, 0) << "the test in its installation failed (signal " << run.signal << "):\n" << run.output;
  // Exit code 0 alone also fits a filter that matched nothing; the PASSED line shows that the one
  // test ran.
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

CApplication::CApplication() {
  // Static because QApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  m_app = std::make_unique<QApplication>(argc, argv);
  testsupport::SetTestFont();
}

CApplication::~CApplication() = default;

bool PumpUntil(const std::function<bool()>& done, int seconds) {
  return testsupport::PumpUntil(done, std::chrono::seconds(seconds));
}

HWND MakeFrame(const wchar_t* title, int x, int y, int width, int height) {
  return CreateWindowExW(0, L"#32770", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

QString OutputFolder(const QString& name) {
  const QString folder = QString(SUITE_TEST_BIN_DIR) + "/" + name;
  QDir().mkpath(folder);
  return folder;
}

CBridge::CBridge() {
  HMODULE module = LoadLibraryW(win32::Utf8ToWide(SUITE_BIN_DIR "/QLinkCore.dll").c_str());
  if (!module) return;
  // Through the generic function pointer type, as Windows hosts cast FARPROC.
  broadcastMsg =
      reinterpret_cast<void (*)(int, int)>(reinterpret_cast<void (*)()>(GetProcAddress(module, "broadcastMsg")));
  isExistRequest =
      reinterpret_cast<bool (*)(unsigned int)>(reinterpret_cast<void (*)()>(GetProcAddress(module, "isExistRequest")));
}

}  // namespace shellui
