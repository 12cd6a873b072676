// Qt hosted in an MFC process: the application made for an MFC application object, Qt's loop
// run in the MFC loop's place, MFC's pre-translation and idle time inside the loop with real
// posted messages, the dialog visibility filter, and a plug-in's application. Every case runs
// in a process of its own, as each makes and ends the Qt application.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/win32.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/mfc.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/QMfcApp.h"

namespace {

class CTestApp : public CWinApp {
 public:
  int exitValue = 0;
  int exitCalls = 0;
  LONG idleUntil = 2;  // OnIdle answers TRUE below this count
  std::vector<LONG> idleCounts;
  UINT consumed = WM_USER + 1;
  std::vector<UINT> pretranslated;

  int ExitInstance() override {
    ++exitCalls;
    return exitValue;
  }
  BOOL OnIdle(LONG count) override {
    idleCounts.push_back(count);
    return count < idleUntil;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message >= WM_USER) pretranslated.push_back(msg->message);
    return msg->message == consumed;
  }
};

std::vector<UINT> g_received;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) g_received.push_back(msg);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeRecordingWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = L"RecordingFrame";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, L"RecordingFrame", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                         nullptr, nullptr, nullptr);
}

// A Qt dialog that notes the native messages reaching it.
class CListeningDialog : public QDialog {
 public:
  std::vector<UINT> heard;

 protected:
  bool nativeEvent(const QByteArray& type, void* message, long*) override {
    if (type == "windows_generic_MSG") heard.push_back(static_cast<MSG*>(message)->message);
    return false;
  }
};

TEST(MfcApp, InstanceTakesTheProgramsNameAsArgumentsSetsTheAttributesAndLeavesThePlatformAlone) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  CTestApp mfc;
  mfc.m_pszExeName = L"orbapp";
  QApplication* app = QMfcApp::instance(&mfc);
  ASSERT_NE(dynamic_cast<QMfcApp*>(app), nullptr);
  ASSERT_EQ(QMfcApp::mfc_argc, 2);
  EXPECT_STREQ(QMfcApp::mfc_argv[0], "orbapp");
  EXPECT_STREQ(QMfcApp::mfc_argv[1], "");
  EXPECT_EQ(QMfcApp::mfc_argv[2], nullptr);
  EXPECT_EQ(QCoreApplication::arguments(), QStringList({"orbapp", ""}));
  EXPECT_EQ(QMfcApp::mfc_app, &mfc);

  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings));
  EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_NativeWindows));
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps));
  EXPECT_EQ(QGuiApplication::highDpiScaleFactorRoundingPolicy(), Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  for (const char* name :
       {"QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
    EXPECT_EQ(qgetenv(name), "1") << name;
  EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
  EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), platform);
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");

  delete app;
  EXPECT_EQ(QMfcApp::mfc_argc, 0);
  EXPECT_EQ(QMfcApp::mfc_argv, nullptr);
  EXPECT_EQ(QMfcApp::mfc_app, nullptr);
}

struct RunCase {
  const char* id;
  bool existing;  // a Qt application is there before run
  bool withApp;   // run is given the MFC application
  int loopCode;
  int expected;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.id; }

class MfcAppRun : public ::testing::TestWithParam<RunCase> {};

int s_loopCode = 0;

TEST_P(MfcAppRun, ExitInstanceAfterALoopOf0ElseTheLoopDeletingOnlyItsOwnApplication) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  const RunCase& c = GetParam();
  s_loopCode = c.loopCode;
  // Ends the loop of whichever Qt application comes next (or is there).
  qAddPreRoutine([] { QTimer::singleShot(0, [] { QCoreApplication::exit(s_loopCode); }); });
  CTestApp mfc;
  mfc.exitValue = 7;
  QApplication* existing = c.existing ? QMfcApp::instance(&mfc) : nullptr;
  EXPECT_EQ(QMfcApp::run(c.withApp ? &mfc : nullptr), c.expected);
  EXPECT_EQ(mfc.exitCalls, c.withApp ? 1 : 0);
  EXPECT_EQ(QCoreApplication::instance(), existing);
  delete existing;
}

INSTANTIATE_TEST_SUITE_P(Table, MfcAppRun,
                         ::testing::Values(RunCase{"MadeHereLoop0", false, true, 0, 7},
                                           RunCase{"MadeHereLoop3", false, true, 3, 3},
                                           RunCase{"ExistingLoop0", true, true, 0, 7},
                                           RunCase{"ExistingNoMfcApp", true, false, 4, 4}),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.id); });

TEST(MfcApp, InsideTheLoopMfcPreTranslatesQueuedMessagesAndGetsItsIdleTime) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  CTestApp mfc;
  std::unique_ptr<QApplication> app(QMfcApp::instance(&mfc));
  HWND frame = MakeRecordingWindow();
  ASSERT_TRUE(frame);

  // QShellKit's filter pre-translates only for the application of the current module state:
  // this program's CWinApp, seen from inside QShellKit.dll (one MFC state in the process).
  ASSERT_EQ(AfxGetModuleState()->m_pCurrentWinApp, &mfc);
  // WM_USER+1 is consumed by PreTranslateMessage and never reaches the window procedure.
  // Both are idle messages: at the second the queue is empty, so idle time comes first.
  PostMessageW(frame, WM_USER + 1, 0, 0);
  PostMessageW(frame, WM_USER + 2, 0, 0);
  ASSERT_TRUE(testsupport::PumpUntil([] { return !g_received.empty(); }));
  testsupport::PumpUntil([] { return false; }, std::chrono::seconds(0));
  EXPECT_EQ(g_received, std::vector<UINT>{WM_USER + 2});
  EXPECT_EQ(mfc.pretranslated, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(mfc.idleCounts, (std::vector<LONG>{0, 1, 2}));

  // A Qt window's message is pre-translated too, but brings no idle time; the next message
  // of the MFC side does.
  CListeningDialog dialog;
  HWND qtWindow = win32::WindowHandleOf(&dialog);
  PostMessageW(qtWindow, WM_USER + 3, 0, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !dialog.heard.empty(); }));
  EXPECT_EQ(mfc.idleCounts.size(), 3u);
  PostMessageW(frame, WM_USER + 4, 0, 0);
  ASSERT_TRUE(testsupport::PumpUntil([] { return g_received.size() == 2; }));
  EXPECT_EQ(mfc.idleCounts, (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(mfc.pretranslated, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}));
  DestroyWindow(frame);
}

TEST(MfcApp, WmShowWindowToTheActiveDialogsWindowShowsAndHidesIt) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  CTestApp mfc;
  std::unique_ptr<QApplication> app(QMfcApp::instance(&mfc));
  struct CCountingDialog : CListeningDialog {
    int shows = 0;
    void setVisible(bool visible) override {
      if (visible) ++shows;
      CListeningDialog::setVisible(visible);
    }
  } dialog;
  dialog.show();
  dialog.activateWindow();
  const HWND hwnd = win32::WindowHandleOf(&dialog);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GetActiveWindow() == hwnd; }));

  PostMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog.shows == 2; }));
  PostMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !dialog.isVisible(); }));
  EXPECT_TRUE(dialog.heard.empty());  // both consumed by the filter

  // No longer the active window (Qt deactivates a hidden one): passed on, nothing shown.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GetActiveWindow() != hwnd; }));
  PostMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !dialog.heard.empty(); }));
  EXPECT_EQ(dialog.heard, std::vector<UINT>{WM_SHOWWINDOW});
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.shows, 2);
}

TEST(MfcApp, TheFiltersTakeOnlyWindowsMessages) {
  // An event of another platform is no MSG: reading one as a MSG would read past it.
  std::unique_ptr<char[]> foreign(new char[4]());
  long result = 0;
  QMfcAppEventFilter appFilter;
  QMfcShowWindowFilter showFilter;
  EXPECT_FALSE(appFilter.nativeEventFilter("xcb_generic_event_t", foreign.get(), &result));
  EXPECT_FALSE(showFilter.nativeEventFilter("xcb_generic_event_t", foreign.get(), &result));
}

TEST(MfcApp, PluginInstanceMakesAPlainApplicationAndPinsThePluginByItsHandle) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  // The plug-in in a folder deep enough that its path passes 255 characters; a library also
  // lies at that path cut to 255 characters, which an 8-bit name of 255 would load.
  const std::string name = "platform-test-library.dll";
  std::string folder = std::filesystem::current_path().string() + "/plugins";
  while (folder.size() < 240) folder += "/" + std::string(std::min<size_t>(40, 240 - folder.size()), 'p');
  std::filesystem::create_directories(folder);
  const std::string full = folder + "/" + name;
  ASSERT_GT(full.size(), 255u);
  const std::string cut = full.substr(0, 255);
  ASSERT_EQ(cut.rfind('/'), folder.size());  // the cut ends inside the file name
  for (const std::string& target : {full, cut})
    std::filesystem::copy_file(SUITE_TEST_BIN_DIR "/platform-test-library.dll", target);
  const std::wstring wideFull = win32::Utf8ToWide(full), wideCut = win32::Utf8ToWide(cut);

  HMODULE plugin = LoadLibraryW(wideFull.c_str());
  ASSERT_NE(plugin, nullptr);
  ASSERT_TRUE(QMfcApp::pluginInstance(plugin));
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(dynamic_cast<QMfcApp*>(QCoreApplication::instance()), nullptr);  // a plain application
  EXPECT_FALSE(QMfcApp::pluginInstance(plugin));                             // one exists now
  FreeLibrary(plugin);
  EXPECT_NE(GetModuleHandleW(wideFull.c_str()), nullptr);  // pinned
  EXPECT_EQ(GetModuleHandleW(wideCut.c_str()), nullptr);   // never loaded

  // With the message hook in place, posted messages still arrive, in order.
  HWND frame = MakeRecordingWindow();
  for (UINT m = WM_USER + 10; m < WM_USER + 20; ++m) PostMessageW(frame, m, 0, 0);
  ASSERT_TRUE(testsupport::PumpUntil([] { return g_received.size() == 10; }));
  for (UINT i = 0; i < 10; ++i) EXPECT_EQ(g_received[i], WM_USER + 10 + i);
  DestroyWindow(frame);
  delete QCoreApplication::instance();
}

}  // namespace
