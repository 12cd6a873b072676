// Qt top-level windows the layer did not make have handles, as every Qt window is a native
// window on Windows: found, posted to and kept properties on by handle, gone with the widget.
// Their parent and style are only recorded, so disabling a host window never reaches them.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>

#include <memory>
#include <vector>

#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "testsupport/qt/QtChildProcess.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"

namespace {

// A Qt window that notes the native messages it hears.
class CListeningDialog : public QDialog {
 public:
  // One heard message: the type string Qt passed and the MSG, held by value.
  struct Heard {
    QByteArray type;
    MSG msg;
  };
  std::vector<Heard> heard;

 protected:
  // Records every message and always sets 42, but returns true only for WM_USER + 7, the only
  // message whose result is used.
  bool nativeEvent(const QByteArray& type, void* message, long* result) override {
    heard.push_back({type, *static_cast<MSG*>(message)});
    *result = 42;
    return static_cast<MSG*>(message)->message == WM_USER + 7;  // the one it answers itself
  }
};

bool Exposed(QWidget* widget) {
  return testsupport::PumpUntil([widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
}

// Input as the platform delivers it: spontaneous events to the widget.
void Mouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button) {
  // A press holds its own button; a release holds none, as after a real release.
  Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
  // Local (5, 5), with the global point mapped from it.
  QMouseEvent event(type, QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void Key(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(type, key, modifiers);
  QApplication::sendEvent(widget, &event);
}

TEST(QtWindows, AQtWindowGetsAHandleOnRequestThatIsFoundKeepsPropertiesAndGoesWithTheWidget) {
  auto* dialog = new CListeningDialog;
  std::wstring title = testsupport::UniqueName(L"Qt dialog");
  dialog->setWindowTitle(QString::fromStdWString(title));
  dialog->setGeometry(120, 130, 240, 160);

  // The handle is made on request, before the dialog is shown.
  HWND hwnd = win32::WindowHandleOf(dialog);
  ASSERT_TRUE(hwnd);
  EXPECT_LT(reinterpret_cast<uintptr_t>(hwnd), 0x80000000u);
  EXPECT_EQ(win32::WindowHandleOf(dialog), hwnd);  // one handle per window
  EXPECT_EQ(win32::WidgetFromHandle(hwnd), dialog);
  EXPECT_EQ(win32::HandleFromWidget(dialog), nullptr);  // not a window of the layer
  EXPECT_TRUE(IsWindow(hwnd));

  EXPECT_EQ(FindWindowW(L"Qt5QWindowIcon", title.c_str()), hwnd);
  std::wstring renamed = testsupport::UniqueName(L"renamed Qt dialog");
  // Renaming changes what FindWindowW matches; a null class matches any class.
  dialog->setWindowTitle(QString::fromStdWString(renamed));
  EXPECT_EQ(FindWindowW(nullptr, title.c_str()), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, renamed.c_str()), hwnd);

  int value = 5;
  // SetPropW keeps the pointer it is given, and GetPropW hands back the same address.
  EXPECT_TRUE(SetPropW(hwnd, L"DoModalLessWndEnableFlag", &value));
  EXPECT_EQ(GetPropW(hwnd, L"DoModalLessWndEnableFlag"), &value);

  EXPECT_FALSE(IsWindowVisible(hwnd));
  dialog->show();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE);
  RECT r{};
  EXPECT_TRUE(GetWindowRect(hwnd, &r));
  // The outer frame matches the window rectangle; RECT's right and bottom are exclusive, so their
  // differences are the width and height.
  QRect frame = dialog->frameGeometry();
  EXPECT_EQ(r.left, frame.left());
  EXPECT_EQ(r.top, frame.top());
  EXPECT_EQ(r.right - r.left, frame.width());
  EXPECT_EQ(r.bottom - r.top, frame.height());
  dialog->hide();
  EXPECT_FALSE(IsWindowVisible(hwnd));

  // Once the widget is gone, the handle, its title and its property go with it, and posts to it
  // fail.
  delete dialog;
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(FindWindowW(nullptr, renamed.c_str()), nullptr);
  EXPECT_EQ(GetPropW(hwnd, L"DoModalLessWndEnableFlag"), nullptr);
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
}

TEST(QtWindows, OnlyWindowsHaveHandlesAndTheLayersOwnWindowsKeepTheirs) {
  QWidget window;
  auto* child = new QLineEdit(&window);
  // A child widget is not a window and gets no handle; neither does a null widget.
  EXPECT_EQ(win32::WindowHandleOf(child), nullptr);
  EXPECT_EQ(win32::WindowHandleOf(nullptr), nullptr);
  HWND layer = testsupport::MakeFrame(L"layer");
  // A window made by the layer maps to its widget and back to the same handle.
  EXPECT_EQ(win32::WindowHandleOf(win32::WidgetFromHandle(layer)), layer);
  DestroyWindow(layer);
}

TEST(QtWindows, PostedAndSentMessagesReachNativeEventAsWindowsMessages) {
  CListeningDialog dialog;
  HWND hwnd = win32::WindowHandleOf(&dialog);
  // Because nativeEvent returned true, its 42 becomes SendMessageW's answer; for WM_USER + 8 it
  // returned false, so 0 is answered.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 7, 3, 4), 42);  // answered by nativeEvent
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 8, 0, 0), 0);   // not answered
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 9, 5, 6));
  // The two sends were heard during the calls; the post arrives once the loop runs, as the third.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog.heard.size() == 3; }));
  for (const auto& heard : dialog.heard) {
    EXPECT_EQ(heard.type, "windows_generic_MSG");
    EXPECT_EQ(heard.msg.hwnd, hwnd);
  }
  EXPECT_EQ(dialog.heard[0].msg.message, static_cast<UINT>(WM_USER + 7));
  EXPECT_EQ(dialog.heard[0].msg.wParam, 3u);
  EXPECT_EQ(dialog.heard[0].msg.lParam, 4);
  EXPECT_EQ(dialog.heard[2].msg.message, static_cast<UINT>(WM_USER + 9));
  EXPECT_EQ(dialog.heard[2].msg.wParam, 5u);
}

// The application's native filters see queued messages first, and may take them.
TEST(QtWindows, NativeFiltersSeeQueuedMessagesOfQtWindowsFirst) {
  struct CTaking : QAbstractNativeEventFilter {
    std::vector<UINT> seen;
    bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
      if (type != "windows_generic_MSG") return false;
      seen.push_back(static_cast<MSG*>(message)->message);
      // Returning true takes WM_USER + 1, so it never reaches the dialog; WM_USER + 2 passes on.
      return static_cast<MSG*>(message)->message == WM_USER + 1;
    }
  } filter;
  QAbstractEventDispatcher::instance()->installNativeEventFilter(&filter);
  CListeningDialog dialog;
  HWND hwnd = win32::WindowHandleOf(&dialog);
  PostMessageW(hwnd, WM_USER + 1, 0, 0);
  PostMessageW(hwnd, WM_USER + 2, 0, 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return dialog.heard.size() == 1; }));
  // Removed while the local filter still exists, before the checks.
  QAbstractEventDispatcher::instance()->removeNativeEventFilter(&filter);
  // The filter saw both messages, in post order; the dialog heard only the one it let through.
  EXPECT_EQ(filter.seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  ASSERT_EQ(dialog.heard.size(), 1u);
  EXPECT_EQ(dialog.heard[0].msg.message, static_cast<UINT>(WM_USER + 2));
}

TEST(QtWindows, SetParentAndTheStyleOnlyRecordSoDisablingTheHostLeavesTheQtWindowAlone) {
  HWND host = testsupport::MakeFrame(L"host");
  CListeningDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  HWND hwnd = win32::WindowHandleOf(&dialog);
  // The style is replaced with WS_CHILD and the clip bits, and is kept on the handle only.
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
  // SetParent answers the previous parent, which for a top-level window is the desktop.
  EXPECT_EQ(SetParent(hwnd, host), GetDesktopWindow());
  EXPECT_EQ(GetParent(hwnd), host);
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(dialog.isWindow());
  EXPECT_EQ(dialog.parentWidget(), nullptr);

  // The host's disabled state does not reach the Qt window's widgets.
  EnableWindow(host, FALSE);
  EXPECT_TRUE(edit->isEnabled());
  EnableWindow(host, TRUE);
  // Its own flag only: the Qt window's modality decides what it takes.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(dialog.isEnabled());
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));

  // The host's end does not end the Qt window; it stands alone again.
  EXPECT_TRUE(DestroyWindow(host));
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(GetParent(hwnd), nullptr);
  EXPECT_FALSE(DestroyWindow(hwnd));  // a Qt window ends with its widget
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(QtWindows, FocusAndActivationNameTheQtWindowAndSetFocusSendsItWmSetFocus) {
  CListeningDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  dialog.show();
  ASSERT_TRUE(Exposed(&dialog));
  HWND hwnd = win32::WindowHandleOf(&dialog);
  HWND frame = testsupport::MakeFrame(L"focus frame");
  // The focus starts on a window of the layer, so the change to the Qt window can be seen.
  SetFocus(frame);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GetFocus() == frame; }));

  // Cleared so that the first heard message is the one SetFocus causes.
  dialog.heard.clear();
  // SetFocus answers the window that had the focus.
  EXPECT_EQ(SetFocus(hwnd), frame);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GetActiveWindow() == hwnd; }));
  ASSERT_FALSE(dialog.heard.empty());
  EXPECT_EQ(dialog.heard[0].msg.message, static_cast<UINT>(WM_SETFOCUS));
  // WM_SETFOCUS carries the window that lost the focus in wParam.
  EXPECT_EQ(reinterpret_cast<HWND>(dialog.heard[0].msg.wParam), frame);
  edit->setFocus();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return edit->hasFocus(); }));
  EXPECT_EQ(GetFocus(), hwnd);  // the Qt window around the focus widget
  DestroyWindow(frame);
}

TEST(QtWindows, GetKeyStateFollowsTheInputOfQtWidgetsToo) {
  QLineEdit edit;
  edit.show();
  ASSERT_TRUE(Exposed(&edit));
  // The return value is unused; the handle is taken before the input arrives.
  win32::WindowHandleOf(&edit);
  Mouse(&edit, QEvent::MouseButtonPress, Qt::LeftButton);
  // GetKeyState's result is negative while the key is down.
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  Mouse(&edit, QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  Mouse(&edit, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
  Mouse(&edit, QEvent::MouseButtonRelease, Qt::RightButton);
  // A modifier's own key event carries the state before it.
  Key(&edit, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  Key(&edit, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST(QtWindows, ASecondProcessFindsAQtWindowAndItsAcceptedPostReachesNativeEvent) {
  CListeningDialog dialog;
  std::wstring title = testsupport::UniqueName(L"Qt window across processes");
  dialog.setWindowTitle(QString::fromStdWString(title));
  HWND hwnd = win32::WindowHandleOf(&dialog);
  // Allows WM_USER + 30 through the window's message filter for senders in other processes.
  ASSERT_TRUE(ChangeWindowMessageFilterEx(hwnd, WM_USER + 30, MSGFLT_ALLOW, nullptr));
  testsupport::CQtChildProcess peer(
      testsupport::TestProgram("platform_ui_peer"),
      {"post", "Qt5QWindowIcon", win32::WideToUtf8(title), std::to_string(WM_USER + 30), "77"});
  // The peer reports the process that owns the window it found, which must be this one.
  EXPECT_EQ(peer.ReadLine(), "found " + std::to_string(getpid()));
  EXPECT_EQ(peer.Wait(), 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !dialog.heard.empty(); }));
  EXPECT_EQ(dialog.heard[0].msg.message, static_cast<UINT>(WM_USER + 30));
  EXPECT_EQ(dialog.heard[0].msg.wParam, 77u);
}

}  // namespace
