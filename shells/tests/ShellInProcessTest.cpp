// The shells' parts in the test process: the text and path helpers, tagged lines, the splash
// screen and its rules, and the about box under the dialog script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "CReadyDlg.h"
#include "COrbAppApp.h"
#include "EnvKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "ShellResources.h"
#include "WindowMessages.h"
#include "testsupport/HostProgram.h"
#include "shells/tests/ShellTestSupport.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/qt/QtTestApplication.h"

namespace fs = std::filesystem;

namespace {

using testsupport::CTempFolder;

// Each case pairs input bytes with the wide string expected back. A complete sequence of two to
// four bytes gives exactly one wchar_t, so the four-byte case expects the single value 0x1F600 and
// no surrogate pair. Every byte of a cut, stray, overlong, surrogate-encoding or F8-led sequence
// becomes its own U+FFFD: "ok" followed by two bytes of a three-byte sequence gives "ok" plus two
// replacements.
TEST(ShellText, Utf8ToWStringGivesOneCharacterPerCodePointAndReplacesBadBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring expected;
  };
  // The "ends at the first zero" input is built with the length-5 constructor, so the zero and
  // "cd" really are inside the string; the expected "ab" shows the conversion itself stops at the
  // zero.
  const Case cases[] = {
      {"ascii", "InitGlobal 42", L"InitGlobal 42"},
      {"three bytes", "\xE4\xB8\xAD", L"\x4E2D"},
      {"four bytes", "\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
      {"mixed",
       "a\xE4\xB8\xAD"
       "b",
       L"a\x4E2D"
       L"b"},
      {"cut at the end", "ok\xE4\xB8", L"ok\xFFFD\xFFFD"},
      {"stray continuation",
       "\x80"
       "a",
       L"\xFFFD"
       L"a"},
      {"lead byte F8", "\xF8\x80\x80\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
      {"ends at the first zero", std::string("ab\0cd", 5), L"ab"},
      {"empty", "", L""},
  };
  // Streaming c.name makes a failing case name itself in the gtest output.
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWString(c.bytes), c.expected) << c.name;
}

TEST(ShellText, ATaggedLineIsCutTo2047CharactersAndOutsideTextIsNeverAFormat) {
  // The tag carries this process's id, so lines written to the shared Runtime.log by earlier runs
  // are not counted below.
  const std::wstring tag = L"ShellTagTest" + std::to_wstring(getpid());
  std::wstring longText(3000, L'x');
  WriteTaggedLog(tag.c_str(), L"%s", longText.c_str());
  // The text goes in as the argument of %s, so its own %d, %s and %n must come out literally, not
  // be expanded.
  WriteTaggedLog(tag.c_str(), L"%s", L"100%d %s %n done");
  // A real format still expands: the 2 takes the place of %d.
  WriteTaggedLog(tag.c_str(), L"未正常退出客户端:%d.", 2);
  std::vector<std::string> lines = shelltest::Texts(
      shelltest::ReadLog(std::string(SUITE_TEST_BIN_DIR) + "/Logs/Runtime.log"), win32::WideToUtf8(tag), 10000);
  // Exactly three lines means the 3000-character text was cut, not split over several lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(2047, 'x'));
  EXPECT_EQ(lines[1], "100%d %s %n done");
  EXPECT_EQ(lines[2], "未正常退出客户端:2.");
}

// The tree holds a dot file, a dot folder, two nested levels and a link from inside Logs back up
// to Logs. The expected set keeps the dot file but has nothing from .hidden and nothing under
// loop.
TEST(ShellPaths, CollectFilesRecursiveTakesFilesSkipsDotFoldersAndNeverFollowsFolderLinks) {
  CTempFolder folder;
  fs::create_directories(folder.Native("Logs/nested/deeper"));
  fs::create_directories(folder.Native("Logs/.hidden"));
  folder.Write("Logs/Runtime.log", "a");
  folder.Write("Logs/.dotfile", "b");
  folder.Write("Logs/nested/cef_debug.log", "c");
  folder.Write("Logs/nested/deeper/trade.log", "d");
  folder.Write("Logs/.hidden/secret.log", "e");
  // This link makes a cycle, so following it would walk Logs again beneath nested\loop.
  fs::create_directory_symlink(folder.Native("Logs"), folder.Native("Logs/nested/loop"));  // back up the tree

  std::set<std::wstring> files;
  const std::wstring logs = folder.Wide("Logs");
  ASSERT_TRUE(CollectFilesRecursive(logs, files));
  // Results are joined onto the given root with backslashes, even on this platform.
  EXPECT_EQ(files, (std::set<std::wstring>{logs + L"\\.dotfile", logs + L"\\Runtime.log",
                                           logs + L"\\nested\\cef_debug.log", logs + L"\\nested\\deeper\\trade.log"}));
  std::set<std::wstring> none;
  // A folder that does not exist gives false and leaves the set untouched.
  EXPECT_FALSE(CollectFilesRecursive(folder.Wide("missing"), none));
  EXPECT_TRUE(none.empty());
}

// One separator is added only when the base lacks a trailing one. A base written with forward
// slashes is joined with a forward slash, and an absolute second part replaces the base. A
// 300-character folder name, longer than MAX_PATH, is kept whole.
TEST(ShellPaths, CombinePathJoinsOnceAndKeepsLongPathsWhole) {
  EXPECT_EQ(CombinePath(L"C:\\Client", L"ferrowin.exe"), L"C:\\Client\\ferrowin.exe");
  EXPECT_EQ(CombinePath(L"C:\\Client\\", L"config\\channel"), L"C:\\Client\\config\\channel");
  EXPECT_EQ(CombinePath(L"/opt/client", L"crash"), L"/opt/client/crash");
  EXPECT_EQ(CombinePath(L"/opt/client", L"/etc/passwd"), L"/etc/passwd");
  std::wstring deep = L"/tmp/" + std::wstring(300, L'd');
  EXPECT_EQ(CombinePath(deep, L"QtModuleForbidLoad.txt"), deep + L"/QtModuleForbidLoad.txt");
  EXPECT_EQ(GetOsVersionNumber(), 100);
}

// A picture file of one colour at the size the splash expects at its DPI.
void PutPicture(const CTempFolder& folder, const std::string& name, int width, int height, QColor color) {
  fs::create_directories(folder.Native("res/liveupdate"));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  // The ASSERT only returns from this helper; the calling test goes on.
  ASSERT_TRUE(image.save(QString::fromStdString(folder.Native("res/liveupdate/" + name)), "BMP"));
}

QImage Shot(HWND window) {
  QWidget* widget = win32::WidgetFromHandle(window);
  return widget ? widget->grab().toImage() : QImage();
}

// Files for 96, 120 and 144 DPI carry no suffix, @125 and @150, since 120/96 is 125% and 144/96 is
// 150%. Sizes scale from 480x310: 480*1.25=600 and 310*1.25=387.5, expected as 388; 480*1.5=720
// and 310*1.5=465. Without files the size still follows the DPI, but the picture comes from the
// program's resource 132.png.
TEST(ShellSplash, ThePictureAndSizeFollowTheScreensDpiWithTheProgramsOwnPictureAsFallback) {
  // The resources must be registered before ":/bitmap/132.png" can load.
  RegisterShellResources(SHELL_ORBAPP);
  QImage fallback(":/bitmap/132.png");
  ASSERT_FALSE(fallback.isNull());
  struct Case {
    int dpi;
    bool withFiles;
    int width, height;
    QColor center;  // the colour in the middle of the splash
  };
  const Case cases[] = {
      {96, true, 480, 310, Qt::red},
      {120, true, 600, 388, Qt::green},
      {144, true, 720, 465, Qt::blue},
      {120, false, 600, 388, fallback.pixelColor(fallback.width() / 2, fallback.height() / 2)},
      {96, false, 480, 310, fallback.pixelColor(fallback.width() / 2, fallback.height() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    CTempFolder folder;
    if (c.withFiles) {
      PutPicture(folder, "splash_file.bmp", 480, 310, Qt::red);
      PutPicture(folder, "splash_file@125.bmp", 600, 388, Qt::green);
      PutPicture(folder, "splash_file@150.bmp", 720, 465, Qt::blue);
    }
    // The DPI the splash reads comes from MISCKIT_DPI, set for this case only and restored when
    // the case ends.
    const testsupport::CScopedEnv dpi("MISCKIT_DPI", std::to_string(c.dpi));
    HWND handle = nullptr;
    auto* splash = new CReadyDlg(&handle, LoadIconResource(128), folder.Wide(), 96);
    ASSERT_TRUE(splash->CreateAndShow());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(splash->GetDPI(), c.dpi);
    CRect window;
    ::GetWindowRect(handle, &window);
    EXPECT_EQ(window.Width(), c.width);
    EXPECT_EQ(window.Height(), c.height);
    // Centred on the work area.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The tolerance of 1 allows for an odd leftover pixel when centring.
    EXPECT_NEAR(window.left - work.left, work.right - window.right, 1);
    EXPECT_NEAR(window.top - work.top, work.bottom - window.bottom, 1);
    CString title;
    splash->GetWindowText(title);
    EXPECT_EQ(std::wstring(title.GetString()), L"青川终端");
    // A tool window without WS_EX_APPWINDOW stays off the taskbar.
    EXPECT_TRUE(splash->GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(splash->GetExStyle() & WS_EX_APPWINDOW);
    QImage shot = Shot(handle);
    ASSERT_EQ(shot.size(), QSize(c.width, c.height));
    QColor center = shot.pixelColor(c.width / 2, c.height / 2);
    EXPECT_NEAR(center.red(), c.center.red(), 8);
    EXPECT_NEAR(center.green(), c.center.green(), 8);
    EXPECT_NEAR(center.blue(), c.center.blue(), 8);
    // Only the 96 DPI fallback shot is saved, to shells-output, for looking at by hand.
    if (!c.withFiles && c.dpi == 96) {
      fs::create_directories(std::string(SUITE_TEST_BIN_DIR) + "/shells-output");
      EXPECT_TRUE(shot.save(QString(SUITE_TEST_BIN_DIR) + "/shells-output/splash.png"));
    }
    ::PostMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return handle == nullptr; }));
  }
}

// Keys as the user types them into the splash.
void Type(HWND window, int key) {
  // sendEvent delivers the key at once to the widget behind the handle, as a typed key would
  // arrive.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(win32::WidgetFromHandle(window), &press);
}

TEST(ShellSplash, EnterAndEscDoNothingWhileHidingOrClosingEndsTheSplash) {
  RegisterShellResources(SHELL_ORBAPP);
  win32::MessagePreTranslator previous = win32::SetThreadMessagePreTranslator(&AfxPreTranslateMessage);
  for (const char* ending : {"close", "hide"}) {
    SCOPED_TRACE(ending);
    HWND handle = nullptr;
    auto* splash = new CReadyDlg(&handle, nullptr, L"/nonexistent", 96);
    ASSERT_TRUE(splash->CreateAndShow());
    Type(handle, Qt::Key_Return);
    Type(handle, Qt::Key_Escape);
    testsupport::PumpFor(std::chrono::seconds(1));
    // After a second of pumping, the splash is still shown, so neither key ended it.
    ASSERT_TRUE(handle && ::IsWindowVisible(handle));  // a dialog would have taken them as OK and Cancel
    if (std::string(ending) == "close") ::PostMessageW(handle, WM_CLOSE, 0, 0);
    else ::ShowWindow(handle, SW_HIDE);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return handle == nullptr; }));
  }
  win32::SetThreadMessagePreTranslator(previous);
}

TEST(ShellSplash, TheLogOnWindowComingToTheFrontEndsTheSplashBeforeTheStartUpCloses) {
  COrbAppApp app(SHELL_ORBAPP);
  ASSERT_TRUE(app.ShowReadyDlg());
  HWND splash = app.m_hReadyDlg;
  ASSERT_TRUE(splash && ::IsWindowVisible(splash));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetForegroundWindow() == splash; }));

  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv();
  ASSERT_TRUE(env);
  // Posting WM_OP_LOGON_SHOW through the global environment is what brings the log-on window up;
  // the app reacts by ending the splash and clearing m_hReadyDlg.
  env->PostCommandCenterMessage(WM_OP_LOGON_SHOW, 0, 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return app.m_hReadyDlg == nullptr; }));
  EXPECT_FALSE(::IsWindow(splash));
  HWND logon = ::FindWindowW(L"EnvKitLogonWnd", nullptr);
  EXPECT_TRUE(logon && ::IsWindowVisible(logon));
  EXPECT_EQ(::GetForegroundWindow(), logon);
  app.EndReadyDlg();  // step 26 finds nothing to close
  // The pointer is released before UninitGlobalEnv, so no reference is held while the environment
  // is torn down.
  env.Release();
  CGlobalEnv::UninitGlobalEnv();
}

TEST(ShellAbout, TheAboutCommandRunsTheAboutBoxModally) {
  CTempFolder folder;
  // The dialog script holds a single answer, IDOK, used by the first box shown.
  folder.Write("script", "IDOK\n");
  {
    const testsupport::CScopedEnv script("PLATFORM_MESSAGEBOX_SCRIPT", folder.Native("script"));
    const testsupport::CScopedEnv transcript("PLATFORM_MESSAGEBOX_TRANSCRIPT", folder.Native("transcript"));
    // Each kind gets its own app object, and each About box is recorded in the transcript with its
    // title and answer.
    for (SHELL_KIND kind : {SHELL_ORBAPP, SHELL_DEALHOST}) {
      COrbAppApp app(kind);
      EXPECT_TRUE(app.OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr));
    }
  }
  std::vector<Json::Value> dialogs = testsupport::ReadJsonLines(folder.Native("transcript"));
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0]["dialog"].asInt(), 100);
  EXPECT_EQ(dialogs[0]["title"].asString(), "关于 orbapp");
  EXPECT_EQ(dialogs[0]["answer"].asString(), "IDOK");
  EXPECT_EQ(dialogs[1]["title"].asString(), "关于 dealhost");
  // The second box finds the script used up, so its answer is recorded as null.
  EXPECT_TRUE(dialogs[1]["answer"].isNull());  // the script had one answer
}

}  // namespace
