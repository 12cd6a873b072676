// The dialog base: placement when shown, edge resizing from mouse events at global positions,
// the modal run that keeps the host frame from taking input, and its hooks and stylesheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <stdexcept>
#include <vector>

#include "EnvKit.h"
#include "platform/win32.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/QBaseWidget.h"
#include "qshellkit/QKWDialog.h"

namespace {

// Pumps events until the widget has a native window that is exposed; false if PumpUntil gives up
// first.
bool Exposed(QWidget* widget) {
  return testsupport::PumpUntil([widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
}

TEST(KWDialog, ShownItIsCentredOverItsParentsWindowOrItsScreenAsShowPositionSays) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  QWidget parentWindow;
  parentWindow.setGeometry(100, 100, 800, 600);
  parentWindow.show();
  // A plain child widget, so a dialog with it as parent is placed against parentWindow, the window
  // that holds it.
  QWidget* inner = new QWidget(&parentWindow);  // the dialog's parent: the window above it counts
  QRect available = parentWindow.screen()->availableGeometry();
  QRect onScreen(0, 0, 200, 100);
  onScreen.moveCenter(available.center());
  // Row 1: parentWindow's centre is (100 + 400, 100 + 300) = (500, 400), so a 200 x 100 dialog
  // centred there has its top-left at (400, 350). Row 2 centres it on the available screen area
  // instead.
  struct Row {
    const char* name;
    QWidget* parent;
    int showPosition;
    QPoint expected;
  } rows[] = {
      {"1: over the parent's window", inner, 1, QPoint(400, 350)},
      {"0: where it is", inner, 0, QPoint(10, 20)},
      {"2: on the available area of that window's screen", inner, 2, onScreen.topLeft()},
      {"any other value: where it is", inner, 7, QPoint(10, 20)},
      {"no parent: where it is", nullptr, 1, QPoint(10, 20)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new dialog for each row; showPosition and the size are set before the first show.
    QKWDialog dialog(row.parent);
    dialog.showPosition = row.showPosition;
    dialog.resize(200, 100);
    dialog.move(10, 20);
    dialog.show();
    EXPECT_EQ(dialog.pos(), row.expected);
    dialog.hide();
    dialog.move(10, 20);
    dialog.show();  // on every show
    EXPECT_EQ(dialog.pos(), row.expected);
  }
}

// G = (300, 200, 200 x 150): P.right 499, P.bottom 349; minimum 100 x 80, maximum 350 x 500.
// Zones: left 292..308, top 192..208, right 496..507, bottom 346..358.
struct MouseStep {
  QEvent::Type type;
  QPoint global;
  bool onChild = false;  // the button at the dialog's top-left corner takes it
};

struct MouseCase {
  const char* name;
  std::vector<MouseStep> steps;
  QRect expected;  // null: the geometry before the steps
  // The cursor shape expected after the last step.
  Qt::CursorShape cursor;
  // Shown with showMaximized instead of show.
  bool maximised = false;
  // Set just before the steps, so an expected cursor equal to it means no step set a cursor.
  Qt::CursorShape before = Qt::PointingHandCursor;
};

MouseStep Move(int x, int y) { return {QEvent::MouseMove, QPoint(x, y)}; }
MouseStep Press(int x, int y, bool onChild = false) { return {QEvent::MouseButtonPress, QPoint(x, y), onChild}; }
MouseStep Release(int x, int y) { return {QEvent::MouseButtonRelease, QPoint(x, y)}; }

// Builds the event at the target's local position for the global point. Moves carry no button at
// all, not even during a drag, so the dialog must track a drag from the press alone; presses and
// releases name the left button, and only a press reports it as held.
void Send(QKWDialog& dialog, QWidget* child, const MouseStep& step) {
  QWidget* target = step.onChild ? child : &dialog;
  const bool press = step.type == QEvent::MouseButtonPress;
  QMouseEvent event(step.type, target->mapFromGlobal(step.global), step.global,
                    step.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

TEST(KWDialog, EdgeResizingFollowsMouseEventsAtGlobalPositions) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  // Dragged edges go to the mouse position itself, not by the distance moved. For example, a press
  // at (497, 205) drags right and top; a move to (520, 190) puts the right edge at 520, width 520
  // - 300 = 220, and the top at 190 with the bottom row fixed at 349, height 349 - 190 + 1 = 160.
  // For the left edge stop: 499 - 100 = 399, width 499 - 399 + 1 = 101.
  const QRect g(300, 200, 200, 150);
  // clang-format off
  const std::vector<MouseCase> cases = {
      // Hovering: the sizing cursor of the zone, first match in the table's order.
      {"hover left+top", {Move(300, 200)}, {}, Qt::SizeFDiagCursor},
      {"hover right+top", {Move(497, 205)}, {}, Qt::SizeBDiagCursor},
      {"hover left+bottom", {Move(295, 350)}, {}, Qt::SizeBDiagCursor},
      {"hover right+bottom", {Move(505, 355)}, {}, Qt::SizeFDiagCursor},
      {"hover top", {Move(400, 195)}, {}, Qt::SizeVerCursor},
      {"hover left", {Move(305, 270)}, {}, Qt::SizeHorCursor},
      {"hover right", {Move(498, 270)}, {}, Qt::SizeHorCursor},
      {"hover bottom, its last row x+h+8", {Move(400, 358)}, {}, Qt::SizeVerCursor},
      {"hover past the right zone (x+w+8)", {Move(508, 270)}, {}, Qt::ArrowCursor},
      {"hover past the bottom zone", {Move(400, 359)}, {}, Qt::ArrowCursor},
      {"hover inside", {Move(400, 270)}, {}, Qt::ArrowCursor},
      // Drags: every geometry from the one at the press.
      {"a press at (x+w-3, y+5) drags top and right", {Press(497, 205), Move(520, 190)}, QRect(300, 190, 220, 160),
       Qt::SizeBDiagCursor},
      {"a press at (x+w-2, y+h-2) drags right and bottom, the cursor as it was",
       {Press(498, 348), Move(530, 390)}, QRect(300, 200, 230, 190), Qt::PointingHandCursor},
      {"right and bottom held to the maximum size", {Press(498, 348), Move(1000, 900)}, QRect(300, 200, 350, 500),
       Qt::PointingHandCursor},
      {"top and left may reach y 0 and above", {Press(300, 200), Move(290, -5)}, QRect(290, -5, 210, 355),
       Qt::SizeFDiagCursor},
      {"bottom and left", {Press(302, 347), Move(280, 400)}, QRect(280, 200, 220, 200), Qt::SizeBDiagCursor},
      {"the top alone never goes to y 0 or above", {Press(400, 200), Move(400, -5), Move(400, 0)}, {},
       Qt::SizeVerCursor},
      {"the top alone", {Press(400, 200), Move(400, 120)}, QRect(300, 120, 200, 230), Qt::SizeVerCursor},
      {"the left edge stops at P.right - minW", {Press(300, 270), Move(450, 270)}, QRect(399, 200, 101, 150),
       Qt::SizeHorCursor},
      {"the left edge stops at P.right - maxW (the width then held to the maximum)",
       {Press(300, 270), Move(100, 270)}, QRect(149, 200, 350, 150), Qt::SizeHorCursor},
      {"the right edge alone", {Press(498, 270), Move(560, 270)}, QRect(300, 200, 260, 150), Qt::SizeHorCursor},
      {"the right edge alone left of the left edge: no change", {Press(498, 270), Move(250, 270)}, {},
       Qt::SizeHorCursor},
      {"the bottom edge alone", {Press(400, 350), Move(400, 420)}, QRect(300, 200, 200, 220), Qt::SizeVerCursor},
      // Presses that start nothing.
      {"a press inside starts nothing until the release", {Press(320, 220), Move(600, 500)}, {},
       Qt::PointingHandCursor},
      {"after that release hovering shows cursors again", {Press(320, 220), Move(600, 500), Release(600, 500),
       Move(300, 200)}, {}, Qt::SizeFDiagCursor},
      {"a release after an edge press sets the arrow", {Press(400, 200), Release(400, 200)}, {}, Qt::ArrowCursor},
      {"a press on a child at the corner is no drag", {Press(302, 202, true), Move(280, 180)}, {}, Qt::ArrowCursor},
      {"maximised: no cursors, presses at edges ignored", {Move(0, 0), Press(1, 1), Move(200, 200)}, {},
       Qt::PointingHandCursor, true},
  };
  // clang-format on
  for (const MouseCase& c : cases) {
    // Every case starts from a new frameless dialog with the same size limits, a 40 x 30 button at
    // its top-left corner and resizing switched on.
    SCOPED_TRACE(c.name);
    QKWDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setMinimumSize(100, 80);
    dialog.setMaximumSize(350, 500);
    auto* child = new QPushButton(&dialog);
    child->setGeometry(0, 0, 40, 30);
    dialog.setResizeEnable(true);
    dialog.setGeometry(g);
    if (c.maximised) dialog.showMaximized();
    else dialog.show();
    ASSERT_TRUE(Exposed(&dialog));
    if (c.maximised) {
      ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog.isMaximized(); }));
    }
    // A maximised dialog's geometry comes from the screen, so it is read back here and only
    // compared with g for the cases that are not maximised.
    const QRect before = dialog.geometry();
    if (!c.maximised) {
      ASSERT_EQ(before, g);
    }
    dialog.setCursor(c.before);
    for (const MouseStep& step : c.steps) Send(dialog, child, step);
    // A null expected rectangle means the steps must leave the geometry exactly as it was before
    // them.
    EXPECT_EQ(dialog.geometry(), c.expected.isNull() ? before : c.expected);
    EXPECT_EQ(dialog.cursor().shape(), c.cursor);
  }
}

TEST(KWDialog, ExecKeepsTheHostFrameFromInputDuringTheRunAndGivesItBackAfterEveryEnd) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  // The environment's main frame is the window a dialog without a parent disables during its run.
  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv();
  HWND main = testsupport::MakeFrame(L"main frame");
  HWND host = testsupport::MakeFrame(L"host frame", 500, 100);
  env->m_hMainFrameWnd = main;
  // A dialog with hostWidget as parent disables host and leaves main alone.
  QBaseWidget* hostWidget = new QBaseWidget(host);

  struct End {
    const char* name;
    std::function<void(QKWDialog&)> end;
    int result;
  } ends[] = {
      {"accept", [](QKWDialog& d) { d.accept(); }, QDialog::Accepted},
      {"reject", [](QKWDialog& d) { d.reject(); }, QDialog::Rejected},
      {"done(5)", [](QKWDialog& d) { d.done(5); }, 5},
  };
  struct Host {
    const char* name;
    QWidget* parent;
    HWND disabled;
    HWND untouched;
  } hosts[] = {
      {"over a QBaseWidget on a host frame: that frame", hostWidget, host, main},
      {"without a parent: the main frame", nullptr, main, host},
  };
  for (const Host& h : hosts) {
    for (const End& e : ends) {
      SCOPED_TRACE(std::string(h.name) + ", " + e.name);
      QKWDialog dialog(h.parent);
      bool enabledDuring = true, untouchedDuring = false;
      // Fires inside exec's event loop once the run has started; it waits for the dialog to show,
      // samples both frames' enabled state, then ends the run in the row's way.
      QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog.isVisible(); }));
        enabledDuring = IsWindowEnabled(h.disabled);
        untouchedDuring = IsWindowEnabled(h.untouched);
        e.end(dialog);
      });
      // After exec returns, both frames must be enabled again, whichever of the three ways ended
      // the run.
      EXPECT_EQ(dialog.exec(), e.result);
      EXPECT_FALSE(enabledDuring);
      EXPECT_TRUE(untouchedDuring);
      EXPECT_TRUE(IsWindowEnabled(h.disabled));
      EXPECT_TRUE(IsWindowEnabled(h.untouched));
    }
  }

  {
    SCOPED_TRACE("nested runs over one frame stack");
    // Both dialogs have no parent, so both runs disable the same main frame; the inner run ends
    // while the outer one is still going.
    QKWDialog outer, inner;
    bool enabledInInner = true, enabledAfterInner = true;
    QTimer::singleShot(0, &outer, [&] {
      QTimer::singleShot(0, &inner, [&] {
        enabledInInner = IsWindowEnabled(main);
        inner.accept();
      });
      inner.exec();
      enabledAfterInner = IsWindowEnabled(main);
      outer.accept();
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_FALSE(enabledInInner);
    EXPECT_FALSE(enabledAfterInner);  // the outer run still holds it
    EXPECT_TRUE(IsWindowEnabled(main));
  }
  {
    SCOPED_TRACE("an exception out of the run");
    // showEvent throws inside exec, so the run ends by the exception; the main frame must still be
    // enabled again once it has passed out.
    struct CThrowing : QKWDialog {
      void showEvent(QShowEvent*) override { throw std::runtime_error("refused"); }
    } dialog;
    EXPECT_THROW(dialog.exec(), std::runtime_error);
    EXPECT_TRUE(IsWindowEnabled(main));
  }
  delete hostWidget;
  DestroyWindow(host);
  DestroyWindow(main);
  env = nullptr;
  CGlobalEnv::UninitGlobalEnv();
}

TEST(KWDialog, HooksSignalAndStylesheet) {
  // The program copy gets a palette mapping the key dialog.ink to the colour ink (10, 20, 30) and
  // a stylesheet that names that key.
  TESTSUPPORT_IN_PROGRAM_COPY({
      {"config/palette.xml", R"(<P><QZPALETTE><COLORES><COLOR NAME="ink" R="10" G="20" B="30"/></COLORES>
<APP_MAP><COLORES><COLOR KEY="dialog.ink" VALUE="ink"/></COLORES></APP_MAP></QZPALETTE></P>)"},
      {"Qss/dialog.qss", "QDialog { color: $color(dialog.ink)$; }\n"},
  });
  testsupport::CQtApplication app;
  struct CStyled : QKWDialog {
    bool changeSkin = false;
    QString file = "dialog.qss";
    QString qssFile() override { return file; }
    bool needChangeSkin() override { return changeSkin; }
  } dialog;
  // setParam accepts a plain value and setDlgParam a null pointer; the dialog holds no return
  // parameter afterwards.
  EXPECT_TRUE(dialog.setParam(QVariant(3)));
  EXPECT_TRUE(dialog.setDlgParam(nullptr));
  EXPECT_FALSE(dialog.dlgReturnParam().isValid());
  EXPECT_EQ(dialog.getWndType(), KW_WORKSPACE_NONE);
  // qt_metacast reaches the IBroadcastClass base, so code holding only a QObject can find the
  // dialog's broadcast receiver.
  EXPECT_EQ(dialog.qt_metacast("IBroadcastClass"), static_cast<IBroadcastClass*>(&dialog));
  EXPECT_EQ(dialog.qt_metacast("QKWDialog"), static_cast<void*>(&dialog));

  // With nothing connected the signal's return is a default bool, false; once a lambda is
  // connected, its result becomes the emit's value.
  EXPECT_FALSE(emit dialog.returnParam(QVariant("unheard")));
  QObject::connect(&dialog, &QKWDialog::returnParam, [](const QVariant& value) { return value.toInt() == 7; });
  EXPECT_TRUE(emit dialog.returnParam(QVariant(7)));

  dialog.setKWPalette(KWAPP_PALETTE_SECOND);  // no skin change wanted: nothing applied
  EXPECT_TRUE(dialog.styleSheet().isEmpty());
  dialog.changeSkin = true;
  // setQss expands $color(dialog.ink)$ through the palette to rgba(10,20,30,255).
  dialog.setKWPalette(KWAPP_PALETTE_FIRST);
  EXPECT_EQ(dialog.styleSheet(), "QDialog { color: rgba(10,20,30,255); }\n");
  dialog.file = "missing.qss";
  dialog.setQss();  // an empty sheet leaves the current one
  EXPECT_EQ(dialog.styleSheet(), "QDialog { color: rgba(10,20,30,255); }\n");

  // The dialog is not shown here, and doSystemMove still sets pos to the given point.
  dialog.doSystemMove(QPoint(33, 44));
  EXPECT_EQ(dialog.pos(), QPoint(33, 44));
  dialog.raiseActivateShow();
  EXPECT_TRUE(dialog.isVisible());
}

TEST(Layers, ADialogsHandleMadeInsideQShellKitIsFoundHoldsAPropertyAndGoesWithIt) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  testsupport::CQtApplication app;
  HWND frame = testsupport::MakeFrame(L"program frame");
  auto* host = new QBaseWidget(frame);  // QShellKit finds, disables and enables the program's frame
  auto* dialog = new QKWDialog(host);
  const std::wstring title = L"layers dialog";
  dialog->setWindowTitle(QString::fromStdWString(title));
  HWND found = nullptr;
  bool frameEnabled = true;
  // Runs inside exec's event loop, when the dialog has its native window and the frame is
  // disabled.
  QTimer::singleShot(0, dialog, [&] {
    found = FindWindowW(nullptr, title.c_str());
    frameEnabled = IsWindowEnabled(frame);
    dialog->accept();
  });
  dialog->exec();  // exec asks the layer for the dialog's handle
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, win32::WindowHandleOf(dialog));
  EXPECT_LT(reinterpret_cast<uintptr_t>(found), 0x80000000u);
  EXPECT_FALSE(frameEnabled);
  EXPECT_TRUE(IsWindowEnabled(frame));
  int flag = 1;
  // A window property set on the found handle reads back while the dialog lives.
  EXPECT_TRUE(SetPropW(found, L"DoModalLessWndEnableFlag", &flag));
  EXPECT_EQ(GetPropW(found, L"DoModalLessWndEnableFlag"), &flag);
  delete dialog;
  // Deleting the dialog destroys its native window as well, so its title can no longer be found.
  EXPECT_FALSE(IsWindow(found));
  EXPECT_EQ(FindWindowW(nullptr, title.c_str()), nullptr);
  delete host;
  DestroyWindow(frame);
}

}  // namespace
