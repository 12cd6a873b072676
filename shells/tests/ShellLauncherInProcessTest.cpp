// The launcher's progress block and the missing-files box in the test process: this process
// plays the launcher (its "#32770" window and its mapping) and the shell's writer at once.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "CNotifyLoader.h"
#include "FakeLauncher.h"
#include "ShellResources.h"
#include "WindowMessages.h"
#include "platform/mfc.h"
#include "resource.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"
#include "urldialog/CUrlDlg.h"

namespace {

// This template id is used for the fake launcher's window in this file's tests.
constexpr UINT kLauncherTemplate = 9100;

// The launcher's named mapping of `size` bytes and a view of it.
struct CLauncherBlock {
  // The mapping is backed by the paging file under the given name; the view maps all of it,
  // read-only.
  CLauncherBlock(const std::wstring& name, DWORD size) {
    m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
    m_view = m_mapping ? MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  }
  ~CLauncherBlock() {
    if (m_view) UnmapViewOfFile(m_view);
    if (m_mapping) CloseHandle(m_mapping);
  }
  // Reading the view as a LoaderProgressBlock needs a mapping at least that large; the 100-byte
  // case reads only byte 4.
  const LoaderProgressBlock& Block() const { return *static_cast<const LoaderProgressBlock*>(m_view); }
  std::u16string Text() const { return Block().szText; }
  HANDLE m_mapping = nullptr;
  void* m_view = nullptr;
};

// The 520 bytes hold the two 32-bit fields, step and counter, and 256 UTF-16 units of text:
// 4+4+512. Init writes step 1, counter 1 and its own text. Each WriteProgress after that adds one
// to the counter and sets the step.
TEST(ShellLauncher, StepsReachTheBlockWithOneMoreOnTheCounterEachAndLongTextsStayOut) {
  const std::wstring title = testsupport::UniqueName(L"launcher");
  const std::wstring name = testsupport::UniqueName(L"progress");
  CFakeLauncher launcher(title, kLauncherTemplate);
  CLauncherBlock block(name, 520);
  ASSERT_TRUE(block.m_view);
  {
    CNotifyLoader progress;
    // Init finds the launcher's window by its title and the block by its mapping name; nonzero
    // means both were usable.
    ASSERT_NE(progress.Init(title, name), 0);
    EXPECT_EQ(block.Block().nStep, 1);
    EXPECT_EQ(block.Block().nCounter, 1);
    EXPECT_EQ(block.Text(), u"8");
    EXPECT_NE(progress.WriteProgress(2, L"正在启动..."), 0);
    EXPECT_EQ(block.Block().nCounter, 2);
    EXPECT_EQ(block.Text(), u"正在启动...");

    // 255 units is one fewer than the field holds, leaving room for the terminating zero.
    std::wstring longest(255, L'长');
    EXPECT_NE(progress.WriteProgress(7, longest.c_str()), 0);
    EXPECT_EQ(block.Block().nStep, 7);
    EXPECT_EQ(block.Block().nCounter, 3);
    EXPECT_EQ(block.Text(), std::u16string(255, u'长'));
    // 256 units would leave no terminator, so the whole field is zeroed rather than cut. Step and
    // counter are still updated (4 and 4).
    EXPECT_NE(progress.WriteProgress(4, (longest + L"!").c_str()), 0);  // 256: the text field is emptied
    EXPECT_EQ(block.Block().nStep, 4);
    EXPECT_EQ(block.Block().nCounter, 4);
    const char16_t* text = block.Block().szText;
    EXPECT_TRUE(std::all_of(text, text + 256, [](char16_t c) { return c == 0; }));
  }
  // After the writer has been destroyed, a second of pumping shows that ending it did not close
  // the launcher.
  testsupport::PumpFor(std::chrono::seconds(1));
  EXPECT_EQ(launcher.m_closes, 0);
}

// The two cases are a block under another name and a block of 100 bytes, smaller than
// LoaderProgressBlock. In both, Init and WriteProgress return 0, the launcher gets exactly one
// close, and the counter is never written.
TEST(ShellLauncher, ALauncherWhoseBlockCannotBeUsedIsClosedAndNothingIsWritten) {
  struct Case {
    const char* name;
    bool rightName;
    DWORD size;
  } cases[] = {{"wrong mapping name", false, 520}, {"100-byte mapping", true, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring title = testsupport::UniqueName(L"launcher");
    const std::wstring name = testsupport::UniqueName(L"progress");
    CFakeLauncher launcher(title, kLauncherTemplate);
    CLauncherBlock block(c.rightName ? name : name + L" other", c.size);
    ASSERT_TRUE(block.m_view);
    CNotifyLoader progress;
    EXPECT_EQ(progress.Init(title, name), 0);
    EXPECT_EQ(progress.WriteProgress(2, L"正在启动..."), 0);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return launcher.m_closes == 1; }));
    // Byte 4 is the counter's first byte, still inside even the 100-byte mapping, so it can be
    // checked in both cases.
    EXPECT_EQ(static_cast<const char*>(block.m_view)[4], 0);  // the counter's first byte
  }
  // No launcher at all: nothing to write to, nobody to close.
  CNotifyLoader progress;
  // With neither window nor mapping, Init fails and there is no launcher to close.
  EXPECT_EQ(progress.Init(testsupport::UniqueName(L"nobody"), testsupport::UniqueName(L"nothing")), 0);
}

// Opens what a link hands to the desktop: the test's own handler of http addresses.
class CUrlRecorder : public QObject {
  Q_OBJECT
 public slots:
  // Qt calls this slot by the name "open" given to setUrlHandler, so the name must match.
  void open(const QUrl& url) { m_urls.push_back(url.toString()); }

 public:
  std::vector<QString> m_urls;
};

QImage Grab(HWND hwnd) { return win32::WidgetFromHandle(hwnd)->grab().toImage(); }

// Press and release land at (2,2), inside the control; SendMessageW handles each one before
// returning.
void Click(HWND hwnd) {
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, 0x0001 /* MK_LBUTTON */, MAKELPARAM(2, 2));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

TEST(ShellUrlDialog, AClickOnTheLinkOpensTheSiteAndEndsTheBoxWithOk) {
  RegisterShellResources(SHELL_ORBAPP);
  CUrlRecorder recorder;
  QDesktopServices::setUrlHandler("http", &recorder, "open");
  CUrlDlg dialog;
  bool blue = false;
  bool clicked = false;
  // singleShot(0) runs once DoModal's loop has started, so the dialog and its link exist. A static
  // control sends clicks only with SS_NOTIFY, and the pixel scan looks for the link's pure blue
  // text.
  QTimer::singleShot(0, [&] {
    HWND link = ::GetDlgItem(dialog.m_hWnd, IDC_URL_LINK);
    // An ASSERT here only returns from the lambda; DoModal would then wait for the link click that
    // never came.
    ASSERT_TRUE(link);
    EXPECT_TRUE(::GetWindowLongW(link, GWL_STYLE) & SS_NOTIFY);
    QImage shot = Grab(link);
    for (int y = 0; y < shot.height() && !blue; ++y)
      for (int x = 0; x < shot.width() && !blue; ++x) blue = shot.pixelColor(x, y) == QColor(0, 0, 255);
    Click(link);
    clicked = true;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(blue);
  ASSERT_EQ(recorder.m_urls.size(), 1u);
  EXPECT_EQ(recorder.m_urls[0].toStdWString(), std::wstring(kHomePageUrl));
  QDesktopServices::unsetUrlHandler("http");
}

// Only http and https, in any case, reach the handler and post WM_HYPERLINK_CLICKED. Handlers are
// registered for mailto and file too, so a wrongly opened address of those kinds would still be
// recorded.
TEST(ShellUrlDialog, ALinkOpensOnlyWebAddressesAndTellsNobodyOfAnythingElse) {
  RegisterShellResources(SHELL_ORBAPP);
  CUrlRecorder recorder;
  for (const char* scheme : {"http", "https", "mailto", "file"})
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
  struct Case {
    const wchar_t* url;
    bool opened;  // opened, and the box ended by 2024
    // clang-format off
  } cases[] = {
      {L"", false},                        {L"https://127.0.0.1/setup", true},
      {L"HTTP://127.0.0.1/", true},        {L"mailto:help@127.0.0.1", false},
      {L"file:///bin/sh", false},          {L"/bin/sh", false},
      {L"C:\\Windows\\notepad.exe", false}, {L"javascript:alert('http://')", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromWCharArray(c.url).toStdString());
    CUrlDlg dialog;
    // A modeless dialog lets each click be driven directly, without a modal loop.
    ASSERT_TRUE(dialog.Create(IDD_URL_DIALOG));
    dialog.m_link.m_strURL = c.url;
    const size_t before = recorder.m_urls.size();
    Click(dialog.m_link.m_hWnd);
    EXPECT_EQ(recorder.m_urls.size(), before + (c.opened ? 1 : 0));
    MSG told{};
    EXPECT_EQ(::PeekMessageW(&told, dialog.m_hWnd, WM_HYPERLINK_CLICKED, WM_HYPERLINK_CLICKED, PM_NOREMOVE) != FALSE,
              c.opened);
    if (c.opened) {
      EXPECT_TRUE(testsupport::PumpUntil([&] { return !dialog.IsWindowVisible(); })) << "ended by the link";
    }
    dialog.DestroyWindow();
  }
  for (const char* scheme : {"http", "https", "mailto", "file"}) QDesktopServices::unsetUrlHandler(scheme);
}

// Beyond equal margins, box.left > area.left shows the box is not pinned to the left edge.
TEST(ShellUrlDialog, TheBoxOpensCentredOnTheScreen) {
  RegisterShellResources(SHELL_ORBAPP);
  RECT area{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  CUrlDlg dialog;
  CRect box;
  QTimer::singleShot(0, [&] {
    dialog.GetWindowRect(&box);
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_FALSE(box.IsRectEmpty());
  EXPECT_GT(box.left, area.left);
  EXPECT_NEAR(box.left - area.left, area.right - box.right, 1);
  EXPECT_NEAR(box.top - area.top, area.bottom - box.bottom, 1);
}

// A result above 32 means success for ShellExecuteW. An "open" or null verb opens http, https and
// mailto addresses. runas is refused even for http, and files, paths, empty text and javascript
// are refused.
TEST(ShellExecute, OnlyWebAndMailAddressesAreHandedToTheDesktop) {
  CUrlRecorder recorder;
  for (const char* scheme : {"http", "https", "mailto", "file"})
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
  struct Case {
    const wchar_t* verb;
    const wchar_t* file;
    bool opened;
    // clang-format off
  } cases[] = {
      {L"open", L"http://127.0.0.1/a", true},       {nullptr, L"https://127.0.0.1/b", true},
      {L"open", L"mailto:help@127.0.0.1", true},    {L"open", L"file:///bin/sh", false},
      {L"open", L"/bin/sh", false},                 {L"open", L"C:\\Windows\\notepad.exe", false},
      {L"runas", L"http://127.0.0.1/c", false},     {L"open", L"", false},
      {L"open", L"javascript:alert(1)", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromWCharArray(c.file).toStdString());
    size_t before = recorder.m_urls.size();
    INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, c.verb, c.file, nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(result > 32, c.opened);
    EXPECT_EQ(recorder.m_urls.size(), before + (c.opened ? 1 : 0));
  }
  for (const char* scheme : {"http", "https", "mailto", "file"}) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace

#include "ShellLauncherInProcessTest.moc"
