// A Qt widget living in a native host frame made by CreateWindowExW: the enabled state and the
// focus handed between the two worlds, its own visibility and life, its placement, the test
// picture of QBaseWidget, and the sample MFC window CQWnd holding a Qt form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include "platform/win32.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/CQWnd.h"
#include "qshellkit/QBaseWidget.h"
#include "qshellkit/QWinWidget.h"

namespace {

bool Exposed(QWidget* widget) {
  return testsupport::PumpUntil([widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
}

void Click(QWidget* widget) {
  const QPoint centre = widget->rect().center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

void Key(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, key, modifiers);
  QApplication::sendEvent(widget, &event);
}

TEST(WinWidget, AModalChildKeepsTheFrameDisabledWhileShownTakesClicksAndTheWidgetHidesMeanwhile) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  HWND frame = testsupport::MakeFrame(L"host frame");
  QWinWidget host(frame);
  EXPECT_EQ(GetParent(win32::WindowHandleOf(&host)), frame);
  EXPECT_TRUE(GetWindowLongW(win32::WindowHandleOf(&host), GWL_STYLE) & WS_CHILD);
  host.show();
  ASSERT_TRUE(host.isVisible());

  QDialog modeless(&host);
  modeless.show();
  EXPECT_FALSE(host.isVisible());  // hidden while a window of its own shows
  EXPECT_TRUE(IsWindowEnabled(frame));
  modeless.hide();
  EXPECT_TRUE(IsWindowEnabled(frame));

  QDialog modal(&host);
  modal.setModal(true);
  auto* button = new QPushButton("OK", &modal);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  modal.show();
  ASSERT_TRUE(Exposed(&modal));
  EXPECT_FALSE(IsWindowEnabled(frame));
  EXPECT_TRUE(button->isEnabled());
  Click(button);
  EXPECT_EQ(clicks, 1);
  modal.hide();
  EXPECT_TRUE(IsWindowEnabled(frame));
  DestroyWindow(frame);
}

TEST(WinWidget, AChildThatDeletesOnCloseTakesTheWidgetWithIt) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  HWND frame = testsupport::MakeFrame(L"host frame");
  QPointer<QWinWidget> host = new QWinWidget(frame);
  auto* child = new QDialog(host);
  child->setAttribute(Qt::WA_DeleteOnClose);
  child->show();
  child->close();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return host.isNull(); }));
  DestroyWindow(frame);
}

QString g_warnings;
void NoteWarning(QtMsgType, const QMessageLogContext&, const QString& text) { g_warnings += text + "\n"; }

TEST(WinWidget, CenterPlacesItAtTheMiddleOfTheFramesRectangle) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  HWND frame = testsupport::MakeFrame(L"host frame", 50, 60, 400, 300);
  QWinWidget host(frame);
  host.center();
  EXPECT_EQ(host.geometry(), QRect(250, 210, 0, 0));
  qInstallMessageHandler(NoteWarning);
  host.center();
  EXPECT_TRUE(g_warnings.isEmpty());
  new QLineEdit(&host);
  host.center();
  qInstallMessageHandler(nullptr);
  EXPECT_TRUE(
      g_warnings.contains("QWinWidget::center: Call this function only for QWinWidgets with toplevel children"));
  DestroyWindow(frame);
}

TEST(WinWidget, FocusIsSavedRestoredAndHandedBackToTheFrameAtBothEndsOfTheChain) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  HWND frame = testsupport::MakeFrame(L"host frame");
  SetFocus(frame);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GetFocus() == frame; }));
  QWinWidget host(frame);
  auto* first = new QLineEdit(&host);
  auto* second = new QLineEdit(&host);
  host.show();  // notes the frame as the window to give the focus back to
  ASSERT_TRUE(Exposed(&host));
  const HWND hostHandle = win32::WindowHandleOf(&host);

  // From the native side: Tab lands on the first, Shift+Tab on the last; a click moves nothing.
  SetFocus(hostHandle);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return first->hasFocus(); }));
  SetFocus(frame);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GetFocus() == frame; }));
  Key(first, QEvent::KeyPress, Qt::Key_Shift);  // the thread's key state: Shift held
  SetFocus(hostHandle);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return second->hasFocus(); }));
  Key(first, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);

  // Inside the chain the focus moves among the Qt widgets; at either end it goes to the frame.
  Key(second, QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return first->hasFocus(); }));
  Key(first, QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return GetFocus() == frame; }));
  second->setFocus();
  host.activateWindow();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return second->hasFocus(); }));
  Key(second, QEvent::KeyPress, Qt::Key_Tab);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return GetFocus() == frame; }));

  // A window of its own saves nothing new (the frame is noted) and gives the focus back when it hides.
  QDialog dialog(&host);
  auto* edit = new QLineEdit(&dialog);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return edit->hasFocus(); }));
  dialog.hide();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return GetFocus() == frame; }));
  DestroyWindow(frame);
}

TEST(WinWidget, QBaseWidgetPaintsItsTestPicture) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  QBaseWidget base;
  QStyleWidget style;
  for (QWidget* w : {static_cast<QWidget*>(&base), static_cast<QWidget*>(&style)}) {
    w->setAttribute(Qt::WA_TranslucentBackground);  // the picture alone, over nothing
    w->resize(240, 160);
  }
  const QImage picture = base.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_TRUE(picture.save(testsupport::OutputFolder("qshellkit") + "/qbasewidget-picture.png"));
  EXPECT_EQ(style.grab().toImage().convertToFormat(QImage::Format_ARGB32), picture);

  // The glow: rectangle i from (12 - i, 12 - i), alpha 120 - 40·√i, gone from i = 9 on.
  auto alphaAt = [&](int x) { return qAlpha(picture.pixel(x, 80)); };
  EXPECT_GT(alphaAt(12), alphaAt(8));
  EXPECT_GT(alphaAt(8), alphaAt(5));
  EXPECT_EQ(alphaAt(1), 0);
  EXPECT_EQ(alphaAt(60), 0);  // inside the innermost rectangle, outside the text
  const QColor edge = QColor::fromRgba(picture.pixel(12, 80));
  EXPECT_GT(edge.red(), 180);
  EXPECT_LT(edge.green(), 80);
  // The text in red in the middle third.
  int red = 0;
  for (int y = 53; y < 107; ++y)
    for (int x = 80; x < 160; ++x) {
      const QColor c = QColor::fromRgba(picture.pixel(x, y));
      if (c.alpha() > 128 && c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
    }
  EXPECT_GT(red, 20);
}

// The form shows inside the window, at its client area's corner and size, follows
// the window's size and goes with the window.
TEST(WinWidget, CQWndHostsItsFormInsideTheNativeWindowAndFollowsItsSize) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  auto* frame = new CFrameWnd;  // a frame deletes itself with its window
  ASSERT_TRUE(frame->Create(nullptr, L"sample frame", WS_OVERLAPPEDWINDOW, CRect(40, 40, 560, 320)));
  CQWnd view;
  RECT area{};
  frame->GetClientRect(&area);
  ASSERT_TRUE(view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, area, frame, 1));
  EXPECT_TRUE(view.GetExStyle() & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(view.GetStyle() & WS_BORDER);
  EXPECT_TRUE(view.GetStyle() & WS_CLIPCHILDREN);
  wchar_t className[64] = {};
  GetClassNameW(view.m_hWnd, className, 64);
  EXPECT_STREQ(className, L"QtHostWnd");
  frame->ShowWindow(SW_SHOW);

  QPointer<QBaseWidget> form = view.GetForm();
  ASSERT_TRUE(form);
  QWidget* window = win32::WidgetFromHandle(view.m_hWnd);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isAncestorOf(form));
  auto* edit = window->findChild<QLineEdit*>();
  auto* label = window->findChild<QLabel*>();
  ASSERT_TRUE(edit && label);
  EXPECT_EQ(label->text(), QStringLiteral("Enter 文本:"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return edit->isVisible() && form->isVisible(); }));
  RECT client{};
  view.GetClientRect(&client);
  EXPECT_EQ(form->geometry(), QRect(0, 0, client.right, client.bottom));
  EXPECT_TRUE(QRect(0, 0, client.right, client.bottom).contains(edit->geometry()));

  const QImage shot = window->grab().toImage();
  EXPECT_TRUE(shot.save(testsupport::OutputFolder("qshellkit") + "/cqwnd-form.png"));
  int dark = 0;  // the label's text
  const QRect labelArea = label->geometry();
  for (int y = labelArea.top(); y <= labelArea.bottom(); ++y)
    for (int x = labelArea.left(); x <= labelArea.right(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
  EXPECT_GT(dark, 20);

  view.MoveWindow(0, 0, 300, 120);
  view.GetClientRect(&client);
  EXPECT_EQ(form->size(), QSize(client.right, client.bottom));

  view.BeginModalState();
  EXPECT_FALSE(view.IsWindowEnabled());
  view.EndModalState();
  EXPECT_TRUE(view.IsWindowEnabled());

  view.DestroyWindow();
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(view.GetForm(), nullptr);
  frame->DestroyWindow();
}

}  // namespace
