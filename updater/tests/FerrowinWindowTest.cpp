// The update window and the tip window, run inside the test process on the offscreen
// platform, against sample installations and sample client processes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <fstream>
#include <QImage>
#include <QTimer>
#include <QUrl>

#include "CUpdateDlg.h"
#include "FerrowinFixture.h"
#include "CMutexHelper.h"
#include "UpdateMessages.h"
#include "SplashBitmap.h"
#include "UpdaterResources.h"
#include "resource.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/qt/QtTestApplication.h"
#include "WindowMessages.h"
#include "urldialog/CUrlDlg.h"

using namespace ferrowintest;

namespace {

using testsupport::PumpUntil;

std::string Utf8(const std::wstring& text) { return win32::WideToUtf8(text); }

class FerrowinWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char name[] = "ferrowin_tests";
    static char* argv[] = {name, nullptr};
    AfxEnsureQtApplication(1, argv);
    RegisterUpdaterResources();
  }
  // Lets the window's run end (the worker answers only through the window's thread).
  static void Finish(CUpdateDlg& dialog) {
    EXPECT_TRUE(PumpUntil([&] { return !dialog.IsBusy(); }));
    dialog.DestroyWindow();
  }
  testsupport::CTempFolder m_temp;
};

TEST_F(FerrowinWindow, ShowsTheSplashAndFollowsStatusAndProgressMessages) {
  InstallOptions options;
  options.liveUpdateFlag = 1;  // an install pending, which the run finds nothing left to do for
  options.textColor = "FF0000";
  CSampleInstall install(m_temp / "inst", options);
  CUpdateDlg dialog(install.Folder().wstring(), L"");
  ASSERT_TRUE(dialog.Create(IDD_UPDATE_DIALOG));

  // Nothing of the running worker has been handled yet.
  EXPECT_TRUE(dialog.IsWindowVisible());
  dialog.OnCancel();  // Esc while the worker runs
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ(dialog.PercentLabel().m_crText, 0xFF0000u);  // "FF0000" read as 0x00BBGGRR: blue

  // Hiding the skip button moves the percent figure to the right edge.
  dialog.SendMessage(WM_UPDATE_SKIPBUTTON, 0, 0);
  EXPECT_FALSE(dialog.SkipButton().IsWindowVisible());
  CRect client, percent;
  dialog.GetClientRect(&client);
  dialog.PercentLabel().GetWindowRect(&percent);
  dialog.ScreenToClient(&percent);
  EXPECT_EQ(percent.right, client.right);

  QImage shot = dialog.Widget()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_FALSE(testsupport::SavePng(shot, "ferrowin", "update-window").empty());
  QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 3);
  EXPECT_GT(middle.blue(), middle.red()) << "the splash picture fills the window";

  ASSERT_TRUE(PumpUntil([&] { return !dialog.IsBusy(); }));
  EXPECT_TRUE(Contains(install.Log(), "无需升级。"));

  struct Step {
    UINT message;
    int value;
    LPARAM lParam;
    const wchar_t* status;   // expected status text (for 2026)
    const wchar_t* percent;  // expected percent text (for 2027)
    bool logged;             // "进度 <value>" written
  };
  const Step steps[] = {
      {WM_UPDATE_STATUS, 0, 0, L"下载升级文件，请稍候...", nullptr, false},
      {WM_UPDATE_PROGRESS, 37, 1, nullptr, L" 37%", false},
      {WM_UPDATE_PROGRESS, 40, 1, nullptr, L" 40%", true},
      {WM_UPDATE_PROGRESS, 100, 0, nullptr, L"100%", false},
      {WM_UPDATE_PROGRESS, 5, 0, nullptr, L"  5%", false},
      {WM_UPDATE_STATUS, 0, 0, L"升级文件已下载好。", nullptr, false},
  };
  QImage lastPercent;
  for (const Step& step : steps) {
    if (step.message == WM_UPDATE_STATUS) {
      dialog.SendMessage(WM_UPDATE_STATUS, reinterpret_cast<WPARAM>(step.status), 0);
      EXPECT_EQ(dialog.StatusLabel().GetText(), step.status);
      continue;
    }
    dialog.PostMessage(WM_UPDATE_PROGRESS, static_cast<WPARAM>(step.value), step.lParam);
    EXPECT_TRUE(PumpUntil([&] { return dialog.PercentLabel().GetText() == step.percent; }))
        << Utf8(dialog.PercentLabel().GetText());
    EXPECT_EQ(Contains(install.Log(), "进度 " + std::to_string(step.value)), step.logged) << step.value;
    QImage drawn = dialog.PercentLabel().Widget()->grab().toImage();
    EXPECT_NE(drawn, lastPercent) << "the label paints each new figure";
    lastPercent = drawn;
  }
  EXPECT_FALSE(testsupport::SavePng(dialog.Widget()->grab().toImage(), "ferrowin", "update-window-progress").empty());

  // The end of the session: the worker is told, and the session may end.
  EXPECT_EQ(dialog.SendMessage(WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_EQ(dialog.StatusLabel().GetText(), L"电脑注销前终止所有操作");
  EXPECT_TRUE(Contains(install.Log(), "检测到电脑注销"));
  dialog.DestroyWindow();
  // The run settled the pending flag (the list holds the installed version), so the window
  // may have started the client on its way out.
  for (pid_t pid : install.ClientPids("started")) KillProcess(pid);
}

TEST_F(FerrowinWindow, DownloadFinishedReachesOnlyTheStartingClientsWindow) {
  CSampleInstall install(m_temp / "inst");
  // Another process with a window of the same title, open first.
  CProcess decoy(install / "dealhost.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_TRUE(WaitUntil([&] { return Contains(install.ClientEvents(), "window " + std::to_string(decoy.Pid())); }));
  // The starting client shows its splash, which bears the same title and refuses the message,
  // and opens its window only later.
  const fs::path trigger = m_temp / "open-window";
  CProcess client(install / "orbapp.exe", {},
                  {{"QT_QPA_PLATFORM", "offscreen"},
                   {"SAMPLE_CLIENT_WINDOW_AFTER", trigger.string()},
                   {"SAMPLE_CLIENT_SPLASH", "1"}});
  ASSERT_TRUE(WaitUntil([&] { return Contains(install.ClientEvents(), "splash " + std::to_string(client.Pid())); }));

  const std::wstring switches = L"/parentpid:" + std::to_wstring(client.Pid()) + L";/parentexename:orbapp.exe;";
  CUpdateDlg dialog(install.Folder().wstring(), switches);
  ASSERT_TRUE(dialog.Create(IDD_UPDATE_DIALOG));
  EXPECT_FALSE(dialog.Widget()->isVisible() && dialog.Widget()->width() > 0) << "silent: no visible area";

  dialog.PostMsgDownFinishFlag();
  EXPECT_TRUE(Contains(install.Log(), "未找到接受消息的主客户端窗口"));
  testsupport::WriteFile(trigger, "");
  const std::string received = "message " + std::to_string(client.Pid()) + " 50177 1 0";
  // Timer 2033 tries again after five seconds.
  EXPECT_TRUE(PumpUntil([&] { return Contains(install.ClientEvents(), received); })) << install.ClientEvents();
  EXPECT_TRUE(Contains(install.Log(), "已发送下载完成标记消息"));

  // With the window there, the message goes at once.
  dialog.PostMsgDownFinishFlag();
  EXPECT_TRUE(PumpUntil([&] {
    std::string events = install.ClientEvents();
    return events.find(received) != events.rfind(received);
  }));
  EXPECT_FALSE(Contains(install.ClientEvents(), "message " + std::to_string(decoy.Pid())));

  client.Kill();  // the silent run ends with its client
  decoy.Kill();
  Finish(dialog);
}

// The skip button answers at once also while the update service only trickles its reply:
// the request honours the cancel flag, so the run does not hold the window (nor the
// instance mutex) until the reply is complete.
TEST_F(FerrowinWindow, SkipEndsATricklingPermissionRequestAtOnce) {
  CSampleInstall install(m_temp / "inst");
  const fs::path service = m_temp / "service";
  testsupport::WriteFile(
      service / "api" / "User" / "PcUpgrade.json",
      R"({"Status":1,"Data":{"canUpgrade":false,"info":{"appKey":"orbapp","versionName":"1.0.0","line":"release"}}})" +
          std::string(300, ' '));
  testbed::CTestbedProcess server(service.string());
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(server.SetScript(R"({"rules":[{"path":"/api/User/PcUpgrade","rate":2}]})"));  // minutes for the reply
  std::ofstream(install / "config" / "liveupdatecfg.ini", std::ios::app)
      << "CONFIG_SYSTEM_UPDATE_CONTROL=TRUE\r\nCONFIG_SYSTEM_CLIENT_TYPE=orbapp\r\nCONFIG_SYSTEM_UPGRADE_URL="
      << server.Url("") << "\r\n";
  testsupport::WriteFile(install / "USEROWNERID.ini", "[config]\r\nownerId={0A1B-2C3D}\r\n");

  CUpdateDlg dialog(install.Folder().wstring(), L"");
  ASSERT_TRUE(dialog.Create(IDD_UPDATE_DIALOG));
  ASSERT_TRUE(PumpUntil([&] { return Contains(install.Log(), "升级许可请求:"); })) << install.Log();
  PumpUntil([] { return false; }, std::chrono::seconds(1));  // the request is under way
  const auto pressed = std::chrono::steady_clock::now();
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SKIP, BN_CLICKED), 0);
  ASSERT_TRUE(PumpUntil([&] { return !dialog.IsBusy(); }));
  // About a second; the margin is for a loaded machine, the reply alone takes minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(10));
  EXPECT_TRUE(Contains(install.Log(), "RequestVersion curl_easy_perform code:42,")) << install.Log();
  dialog.DestroyWindow();
  for (pid_t pid : install.ClientPids("started")) KillProcess(pid);
}

// A forced update announced in silent mode ends the client and brings the window back;
// force value 1 tells the user first.
TEST_F(FerrowinWindow, ForcedRestartEndsTheClientAndShowsTheWindow) {
  for (int force : {1, 2}) {
    SCOPED_TRACE(force);
    testsupport::CTempFolder temp;
    testsupport::WriteFile(temp / "boxes.txt", "IDOK\n");
    testsupport::CScopedEnv script("PLATFORM_MESSAGEBOX_SCRIPT", (temp / "boxes.txt").string());
    testsupport::CScopedEnv transcript("PLATFORM_MESSAGEBOX_TRANSCRIPT", (temp / "boxes.jsonl").string());
    CSampleInstall install(temp / "inst");
    CProcess client(install / "orbapp.exe", {}, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(WaitUntil([&] { return Contains(install.ClientEvents(), "window " + std::to_string(client.Pid())); }));
    CUpdateDlg dialog(install.Folder().wstring(),
                      L"/parentpid:" + std::to_wstring(client.Pid()) + L";/parentexename:orbapp.exe;");
    ASSERT_TRUE(dialog.Create(IDD_UPDATE_DIALOG));
    EXPECT_TRUE(dialog.IsHiddenMode());
    CString title;
    dialog.GetWindowText(title);
    EXPECT_EQ(std::wstring(title.GetString()), BuildUpdaterInstanceMutexNameForDir(install.Folder().wstring()));

    dialog.SendMessage(WM_UPDATE_FORCERESTART, 0, force);
    EXPECT_FALSE(dialog.IsHiddenMode());
    dialog.GetWindowText(title);
    EXPECT_EQ(std::wstring(title.GetString()), L"青川升级");
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_TRUE(WaitUntil([&] { return !client.Running(); }));
    std::error_code ec;
    const bool boxShown =
        fs::exists(temp / "boxes.jsonl", ec) &&
        Contains(testsupport::ReadFile(temp / "boxes.jsonl"), "检测到您的系统有必要的更新，需要立即重启！");
    EXPECT_EQ(boxShown, force == 1);
    Finish(dialog);
  }
}

// The splash picture for a scale above 100 is the "@<step>" file of the largest step of 25
// that exists, else the plain file.
TEST_F(FerrowinWindow, SplashPictureFollowsTheScale) {
  CSampleInstall install(m_temp / "inst");
  auto writePicture = [&](const std::string& name, int width) {
    QImage(width, 10, QImage::Format_RGB32).save(QString::fromStdString((install / name).string()), "BMP");
  };
  writePicture("splash.bmp", 100);
  writePicture("splash@125.bmp", 125);
  writePicture("splash@200.bmp", 200);
  COpFile config;
  ASSERT_TRUE(config.ReadLiveUpdateCfgIni(install.Folder().wstring() + L"\\config\\liveupdatecfg.ini"));
  struct Case {
    int scale;
    int width;  // of the picture loaded
    int used;
  };
  for (const Case& c : {Case{100, 100, 100}, Case{120, 100, 100}, Case{150, 125, 125}, Case{190, 125, 125},
                        Case{200, 200, 200}, Case{250, 200, 200}}) {
    SCOPED_TRACE(c.scale);
    CBitmap bitmap;
    int used = 100;
    ASSERT_TRUE(
        LoadSplashPicture(install.Folder().wstring() + L"\\", config.m_strSplashBmpFile, bitmap, c.scale, used));
    EXPECT_EQ(bitmap.GetSize().cx, c.width);
    EXPECT_EQ(used, c.used);
  }
  fs::remove(install / "splash.bmp");
  CBitmap kept;
  kept.LoadBitmap(IDB_SPLASH);
  int used = 100;
  EXPECT_FALSE(LoadSplashPicture(install.Folder().wstring(), config.m_strSplashBmpFile, kept, 100, used));
  EXPECT_EQ(kept.GetSize().cx, 510);  // unchanged on failure
}

// The splash picture of each variant is as many pixels wide as its scale, so the loaded
// bitmap tells which file was chosen.
TEST_F(FerrowinWindow, SplashPictureForTheScale) {
  struct Case {
    int scale;
    std::vector<int> present;  // the variants on disk
    int width;                 // of the picture loaded: its scale, 100 for the plain one
    int used;
  };
  // clang-format off
  const Case cases[] = {
      {175, {175, 150}, 175, 175}, {175, {150, 125}, 150, 150}, {175, {100}, 100, 100},  // the retry at 100 is the
                                                                                         // plain picture
      {199, {175}, 175, 175},      {120, {100}, 100, 100},      {120, {}, 100, 100},    {100, {125}, 100, 100},
      {96, {}, 100, 100},
  };
  // clang-format on
  auto picture = [this](const std::string& name, int width) {
    fs::create_directories(m_temp / "inst/res");
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(m_temp.Native("inst/res/" + name)), "BMP"));
  };
  for (const Case& c : cases) {
    fs::remove_all(m_temp / "inst/res");
    picture("splash.bmp", 100);
    for (int variant : c.present) picture("splash@" + std::to_string(variant) + ".bmp", variant);
    CBitmap bitmap;
    int used = 100;
    EXPECT_TRUE(LoadSplashPicture(m_temp.Wide("inst/res") + L"\\", L"splash.bmp", bitmap, c.scale, used)) << c.scale;
    EXPECT_EQ(bitmap.GetSize().cx, c.width) << c.scale;
    EXPECT_EQ(used, c.used) << c.scale;
  }

  // A chosen file that is no picture leaves the bitmap with the picture it had.
  CBitmap bitmap;
  int used = 100;
  ASSERT_TRUE(LoadSplashPicture(m_temp.Wide("inst/res"), L"splash.bmp", bitmap, 100, used));
  m_temp.Write("inst/res/splash@150.bmp", "not a picture");
  EXPECT_FALSE(LoadSplashPicture(m_temp.Wide("inst/res"), L"splash.bmp", bitmap, 150, used));
  EXPECT_EQ(bitmap.GetSize().cx, 100);
  EXPECT_EQ(used, 150);
}

TEST_F(FerrowinWindow, TipWindowCountsDownAndClosesItself) {
  CTipDlg tip;
  ASSERT_TRUE(tip.Create(IDD_TIP_DIALOG));
  EXPECT_EQ(tip.CountLabel().GetText(), L"10");
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CRect placed;
  tip.GetWindowRect(&placed);
  EXPECT_EQ(placed.right, work.right - 2);
  EXPECT_EQ(placed.bottom, work.bottom - 2);

  tip.SendMessage(WM_TIMER, 7, 0);  // not its timer
  EXPECT_EQ(tip.GetCountdown(), 10);
  for (int left = 9; left >= 1; --left) {
    tip.SendMessage(WM_TIMER, CTipDlg::kCountdownTimer, 0);
    EXPECT_EQ(tip.CountLabel().GetText(), win32::FormatW(L"%2d", left));
    EXPECT_TRUE(tip.IsWindowVisible());
  }
  tip.SendMessage(WM_TIMER, CTipDlg::kCountdownTimer, 0);
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.DestroyWindow();

  // Run modally, it ends with IDCANCEL when the countdown runs out.
  CTipDlg modal;
  QTimer::singleShot(0, [&] {
    for (int i = 0; i < 10; ++i) modal.SendMessage(WM_TIMER, CTipDlg::kCountdownTimer, 0);
  });
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
}

// Opens what a link hands to the desktop: the test's own handler of http addresses.
class CUrlRecorder : public QObject {
  Q_OBJECT
 public slots:
  void open(const QUrl& url) { m_urls.push_back(url); }

 public:
  std::vector<QUrl> m_urls;
};

// The window's missing-files box, as the run shows it: a click on its link opens the web
// site and ends the box.
TEST_F(FerrowinWindow, TheMissingFilesBoxLinkOpensTheSiteAndEndsTheBox) {
  CSampleInstall install(m_temp / "inst");
  CUpdateDlg dialog(install.Folder().wstring(), L"");
  ASSERT_TRUE(dialog.Create(IDD_UPDATE_DIALOG));
  CUrlRecorder recorder;
  QDesktopServices::setUrlHandler("http", &recorder, "open");
  bool told = false;
  QTimer::singleShot(0, [&] {
    HWND box = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", L"提示"); w && !box;
         w = FindWindowExW(nullptr, w, L"#32770", L"提示")) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == GetCurrentProcessId()) box = w;
    }
    ASSERT_TRUE(box);
    HWND link = ::GetDlgItem(box, IDC_URL_LINK);
    ::SendMessageW(link, WM_LBUTTONDOWN, 0x0001 /* MK_LBUTTON */, MAKELPARAM(2, 2));
    ::SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    MSG message{};
    told = ::PeekMessageW(&message, box, WM_HYPERLINK_CLICKED, WM_HYPERLINK_CLICKED, PM_NOREMOVE) != FALSE;
    if (!told) ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);  // a dead link: the test ends the box
  });
  dialog.ShowMissingFilesDialog();  // modal until the box ends
  EXPECT_TRUE(told) << "the link told the box it was clicked";
  ASSERT_EQ(recorder.m_urls.size(), 1u);
  EXPECT_EQ(recorder.m_urls[0].toString().toStdWString(), std::wstring(kHomePageUrl));
  QDesktopServices::unsetUrlHandler("http");
  Finish(dialog);
}

}  // namespace

#include "FerrowinWindowTest.moc"
