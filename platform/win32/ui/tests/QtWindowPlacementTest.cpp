// ShowWindow, IsZoomed, IsIconic, SetWindowPos and the monitor functions on the handle of a Qt
// top-level window act on the Qt window, as they act on the native window behind every Qt
// window on Windows; a handle that no longer names the window is refused.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

// True once Qt has a native window for the widget and that window is exposed; false if PumpUntil
// gives up.
bool Exposed(QWidget* widget) {
  return testsupport::PumpUntil([widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
}

// RECT's right and bottom are exclusive while QRect's corner points are inclusive, so 1 is taken
// off: left 10 and right 330 give width 320.
QRect RectOf(HWND hwnd) {
  RECT r{};
  EXPECT_TRUE(GetWindowRect(hwnd, &r));
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

TEST(QtWindowPlacement, ShowCommandsSetTheQtWindowsStateAndReturnTheVisibilityBefore) {
  QDialog dialog;
  // Frameless, so the window's outer rectangle and the widget's geometry coincide.
  dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  dialog.setGeometry(40, 50, 300, 200);
  // Taken before the dialog is ever shown.
  HWND hwnd = win32::WindowHandleOf(&dialog);
  // before is what ShowWindow answers, the visibility before the command; the other three fields
  // are the expected state after it.
  struct Row {
    const char* name;
    int command;
    BOOL before, visible, zoomed, iconic;
  } rows[] = {
      {"SW_SHOWNORMAL shows", SW_SHOWNORMAL, FALSE, TRUE, FALSE, FALSE},
      {"SW_SHOWMAXIMIZED maximises", SW_SHOWMAXIMIZED, TRUE, TRUE, TRUE, FALSE},
      {"SW_MINIMIZE minimises: not zoomed meanwhile", SW_MINIMIZE, TRUE, TRUE, FALSE, TRUE},
      {"SW_RESTORE from minimised goes back to maximised", SW_RESTORE, TRUE, TRUE, TRUE, FALSE},
      {"SW_RESTORE from maximised goes back to normal", SW_RESTORE, TRUE, TRUE, FALSE, FALSE},
      {"SW_HIDE hides", SW_HIDE, TRUE, FALSE, FALSE, FALSE},
      {"SW_SHOWNA shows without activating", SW_SHOWNA, FALSE, TRUE, FALSE, FALSE},
  };
  // Rows run in order, each from the state the row before left, which is why SW_RESTORE gives
  // maximised once and normal the next time.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ShowWindow(hwnd, row.command), row.before);
    EXPECT_EQ(IsWindowVisible(hwnd), row.visible);
    // A minimised window still counts as visible, on both sides.
    EXPECT_EQ(dialog.isVisible(), static_cast<bool>(row.visible));
    EXPECT_EQ(IsZoomed(hwnd), row.zoomed);
    EXPECT_EQ(IsIconic(hwnd), row.iconic);
  }
  EXPECT_FALSE(dialog.testAttribute(Qt::WA_ShowWithoutActivating));  // only for that one show
  // The layer keeps no state bits of its own for a Qt window.
  EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & (WS_MAXIMIZE | WS_MINIMIZE), 0);
}

TEST(QtWindowPlacement, SetWindowPosPlacesTheOuterRectangleAndKeepsWhatTheFlagsKeep) {
  QDialog dialog;
  dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  dialog.setGeometry(40, 50, 300, 200);
  dialog.show();
  ASSERT_TRUE(Exposed(&dialog));
  HWND hwnd = win32::WindowHandleOf(&dialog);
  EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 10, 20, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(dialog.geometry(), QRect(10, 20, 320, 240));
  EXPECT_EQ(RectOf(hwnd), QRect(10, 20, 320, 240));
  // SWP_NOMOVE ignores the 99, 99: the position stays and only the size changes.
  EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 99, 99, 200, 100, SWP_NOZORDER | SWP_NOMOVE));
  EXPECT_EQ(dialog.geometry(), QRect(10, 20, 200, 100));
  EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 30, 40, 1, 1, SWP_NOZORDER | SWP_NOSIZE));
  EXPECT_EQ(dialog.geometry(), QRect(30, 40, 200, 100));
  // Hiding changes neither position nor size.
  EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.geometry(), QRect(30, 40, 200, 100));
  EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW));
  EXPECT_TRUE(dialog.isVisible());
}

TEST(QtWindowPlacement, AQtWindowsMonitorGivesItsScreensWorkAreaAndMaximisingThereFillsIt) {
  QDialog dialog;
  dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  dialog.setGeometry(40, 50, 300, 200);
  dialog.show();
  ASSERT_TRUE(Exposed(&dialog));
  HWND hwnd = win32::WindowHandleOf(&dialog);
  HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  ASSERT_TRUE(monitor);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  const QRect work(QPoint(info.rcWork.left, info.rcWork.top), QPoint(info.rcWork.right - 1, info.rcWork.bottom - 1));
  // The work area is compared as an inclusive QRect, by the same conversion RectOf uses.
  EXPECT_EQ(work, dialog.screen()->availableGeometry());
  EXPECT_EQ(info.dwFlags, 1u);  // the primary monitor

  // The frameless dialogs' maximise: the show command, then the work area's rectangle.
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  SetWindowPos(hwnd, nullptr, work.x(), work.y(), work.width(), work.height(),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  // The geometry is polled, with a ten-second limit.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return dialog.geometry() == work; }, std::chrono::seconds(10)));
  // The explicit rectangle does not end the maximised state.
  EXPECT_TRUE(IsZoomed(hwnd));
  const MARGINS margins{1, 1, 1, 1};
  // A live Qt window handle is accepted here, where the dead-handle test expects E_INVALIDARG.
  EXPECT_EQ(DwmExtendFrameIntoClientArea(hwnd, &margins), S_OK);
}

TEST(QtWindowPlacement, AMonitorsEffectiveDpiIsItsScreensLogicalDpi) {
  // The primary monitor's top-left corner is the origin of the screen, so (1, 1) lies on it,
  // matching the primary screen below.
  HMONITOR monitor = MonitorFromPoint(POINT{1, 1}, MONITOR_DEFAULTTONEAREST);
  ASSERT_TRUE(monitor);
  UINT x = 0, y = 0;
  ASSERT_EQ(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y), S_OK);
  EXPECT_EQ(x, static_cast<UINT>(QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
  EXPECT_EQ(y, static_cast<UINT>(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
  EXPECT_GT(x, 0u);
  // A value not obtained from the monitor functions is refused, as is a null output pointer.
  EXPECT_EQ(GetDpiForMonitor(reinterpret_cast<HMONITOR>(uintptr_t{99}), MDT_EFFECTIVE_DPI, &x, &y), E_INVALIDARG);
  EXPECT_EQ(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, nullptr, &y), E_INVALIDARG);
}

TEST(QtWindowPlacement, AHandleThatNoLongerNamesTheQtWindowIsRefused) {
  auto* dialog = new QDialog;
  dialog->setGeometry(40, 50, 300, 200);
  // The handle outlives the widget, and every call below must refuse it.
  HWND hwnd = win32::WindowHandleOf(dialog);
  delete dialog;
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWMAXIMIZED));
  EXPECT_FALSE(IsZoomed(hwnd));
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_FALSE(SetWindowPos(hwnd, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
  EXPECT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), nullptr);
  // Neither fallback flag yields a monitor for a handle that names no window.
  EXPECT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), nullptr);
  const MARGINS margins{1, 1, 1, 1};
  EXPECT_EQ(DwmExtendFrameIntoClientArea(hwnd, &margins), E_INVALIDARG);
}

}  // namespace
