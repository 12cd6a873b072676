// The frameless frame on the offscreen platform, each test in a copy of this program inside an
// installation laid from build/bin's skin: the hit test, moving and resizing by the mouse, the
// work-area maximise and its double click, the elided title, the minimised panel, and a
// picture of a frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <vector>

#include "PkInstalledSkin.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qdlgforge/dialogbase/CDialogBase.h"
#include "qdlgforge/dialogbase/CDialogBaseMinimizedPanel.h"
#include "qdlgforge/dialogbase/DialogHitTest.h"
#include "qshellkit/CKWBroadcastManager.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

// The skin as the build installs it, with a derived dialog's stylesheet that takes the frame's
// rules beside the common ones.
std::map<std::string, std::string> InstalledSkin() {
  // Starts from the skin files the build installs and adds one stylesheet whose two include lines
  // bring in the common rules and the frame rules; only the picture test names it, through
  // `sheet`, before calling setQss.
  std::map<std::string, std::string> files = PkInstalledSkin();
  files["Qss/testFrame.qss"] = "#include \"common.qss\"\n#include \"dialogBase.qss\"\n";
  return files;
}

// Every frame test starts with this, so it runs in a copy of the program whose installation holds
// InstalledSkin's files.
#define PK_FRAME_IN_INSTALLATION() TESTSUPPORT_IN_PROGRAM_COPY(InstalledSkin())

// A frame as a derived dialog makes one: something in its content, shown at a known place.
class CFrame : public CDialogBase {
 public:
  // The flag goes on as CDialogBase's second argument; the broadcast test passes each row's
  // palette choice through here.
  explicit CFrame(bool paletteIndex = false) : CDialogBase(nullptr, paletteIndex) {
    auto* text = new QLabel("content", contentWidget());
    text->setObjectName("contentText");
    text->move(20, 20);
    // Later tests compare against the geometry they read back after show, not against these
    // numbers, so the window system may shift the frame without breaking them.
    setGeometry(50, 60, 400, 300);
  }
  // A derived dialog names its stylesheet file.
  QString sheet;
  // CDialogBase asks this for its stylesheet file; `sheet` is empty unless a test sets it before
  // setQss.
  QString qssFile() override { return sheet; }
  // These accessors hand the base's ui widgets to the tests, which need their positions for hit
  // points and their state for checks.
  QWidget* titleBar() const { return ui.dlgTitleWidget; }
  QLabel* titleText() const { return ui.dlgTitleText; }
  QPushButton* minButton() const { return ui.dlgMinBtn; }
  QPushButton* maxButton() const { return ui.dlgMaxBtn; }
  QPushButton* closeButton() const { return ui.dlgCloseBtn; }
  QWidget* extendLeft() const { return ui.dlgTitleExtendLeftWidget; }
};

// Hit tests, mapToGlobal and native messages need a placed native window, so each test asserts
// this after show before measuring anything.
bool Exposed(QWidget* widget) {
  return testsupport::PumpUntil([widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
}

// Gives a child's centre in frame coordinates, the space that hitTest, Mouse and Drag take.
QPoint CentreIn(QWidget* frame, QWidget* child) { return child->mapTo(frame, child->rect().center()); }

// Mouse input as the window system delivers it: to the frame's window, before any child.
void Mouse(QWidget* frame, QEvent::Type type, const QPoint& at, Qt::MouseButtons held = Qt::LeftButton) {
  // The changing button is always the left one; `held` is the button state after the event, so
  // releases pass NoButton.
  QMouseEvent event(type, at, frame->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(frame->windowHandle(), &event);
}

void Drag(QWidget* frame, const QPoint& from, const QPoint& by) {
  // Each step is taken from the fixed starting point, so the path is unaffected by the frame
  // moving under the drag; the fourth step lands exactly on from + by.
  const QPoint global = frame->mapToGlobal(from);
  Mouse(frame, QEvent::MouseButtonPress, from);
  for (int step = 1; step <= 4; ++step) {
    const QPoint now = global + by * step / 4;
    // The local position is mapped again at every step because a caption drag moves the frame, and
    // the same global point then has a new local place.
    QMouseEvent move(QEvent::MouseMove, frame->mapFromGlobal(now), now, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame->windowHandle(), &move);
  }
  Mouse(frame, QEvent::MouseButtonRelease, frame->mapFromGlobal(global + by), Qt::NoButton);
}

void DoubleClick(QWidget* frame, const QPoint& at) {
  // Press, release, double click, release is the order Qt delivers for a real double click, so the
  // frame sees the double click as the second press.
  Mouse(frame, QEvent::MouseButtonPress, at);
  Mouse(frame, QEvent::MouseButtonRelease, at, Qt::NoButton);
  Mouse(frame, QEvent::MouseButtonDblClick, at);
  Mouse(frame, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

QRect WorkArea(QWidget* frame) {
  // GetMonitorInfoW needs cbSize set first. rcWork's right and bottom are exclusive, so one is
  // taken off for the inclusive corner QRect(QPoint, QPoint) expects: a work area of 0,0 to
  // 800,560 becomes QRect(0, 0, 800, 560).
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HWND hwnd = win32::WindowHandleOf(frame);
  EXPECT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info));
  return QRect(QPoint(info.rcWork.left, info.rcWork.top), QPoint(info.rcWork.right - 1, info.rcWork.bottom - 1));
}

// Gives nullptr until the first minimise creates the panel as a child of the frame.
CDialogBaseMinimizedPanel* PanelOf(QWidget* frame) { return frame->findChild<CDialogBaseMinimizedPanel*>(); }

// With a band of 4, points 0 to 3 from an edge hit it and 4 does not; corners win where two bands
// meet; the far edges are reached at x = 400 and y = 300 themselves, and anything outside the size
// is nowhere.
TEST(DialogHitTest, EdgeBandsAnswerCornersFirstAndReachTheWidthAndHeight) {
  const QSize size(400, 300);
  struct Row {
    QPoint p;
    int hit;
    // clang-format off
  } rows[] = {
      {{0, 0}, HTTOPLEFT},       {{400, 0}, HTTOPRIGHT},   {{0, 300}, HTBOTTOMLEFT}, {{400, 300}, HTBOTTOMRIGHT},
      {{3, 150}, HTLEFT},        {{397, 150}, HTRIGHT},    {{200, 3}, HTTOP},        {{200, 297}, HTBOTTOM},
      {{4, 4}, HTNOWHERE},       {{396, 150}, HTNOWHERE},  {{200, 296}, HTNOWHERE},  {{-1, 150}, HTNOWHERE},
      {{401, 150}, HTNOWHERE},   {{200, 301}, HTNOWHERE},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Tags each failure with its point, since the rows share one loop.
    SCOPED_TRACE(testing::Message() << row.p.x() << "," << row.p.y());
    EXPECT_EQ(DialogEdgeHit(row.p, size, 4), row.hit);
  }
}

TEST(DialogHitTest, AResizeFollowsTheMouseOnTheNamedEdgesWithinTheSizeLimits) {
  const QRect start(100, 100, 400, 300);
  const QSize least(200, 150), most(600, 500);
  // Bottom-right moves only the right and bottom edges: 400 + 30 = 430 and 300 + 20 = 320, both
  // inside the limits.
  EXPECT_EQ(ResizedGeometry(start, HTBOTTOMRIGHT, {30, 20}, least, most), QRect(100, 100, 430, 320));
  // Top-left moves the left and top edges, so the size shrinks by the same 30 and 20 the corner
  // moved.
  EXPECT_EQ(ResizedGeometry(start, HTTOPLEFT, {30, 20}, least, most), QRect(130, 120, 370, 280));
  // Moving the left edge by 300 would leave a width of 100, below the least 200, so the width
  // stops at 200 and the left edge at 500 - 200 = 300.
  EXPECT_EQ(ResizedGeometry(start, HTLEFT, {300, 99}, least, most), QRect(300, 100, 200, 300));  // right edge stays
  // Raising the top by 400 would give a height of 700, above the most 500, so the height stops at
  // 500 and the top at 400 - 500 = -100.
  EXPECT_EQ(ResizedGeometry(start, HTTOP, {0, -400}, least, most), QRect(100, -100, 400, 500));  // bottom stays
  // The caption is no resize edge, so the geometry comes back unchanged.
  EXPECT_EQ(ResizedGeometry(start, HTCAPTION, {30, 20}, least, most), start);
}

TEST(DialogFrame, TheHitTestAnswersEdgesCaptionAndNothingOverButtonsAsAttributesSay) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CFrame frame;
  // These title buttons make the minimise and maximise buttons show as well, so their centres can
  // be checked as no caption.
  frame.setTitleButtons(7);
  auto* extension = new QWidget(frame.extendLeft());
  extension->setFixedSize(40, 20);
  // The left extension gets a fixed size so that its child has a real place in the title bar.
  frame.extendLeft()->setFixedSize(40, 20);
  frame.setTitle("Compare");
  frame.show();
  ASSERT_TRUE(Exposed(&frame));
  // Every point in the table is computed here and when the table is built, before any row's setup
  // runs, so later rows still use the first size and the first child positions.
  const int w = frame.width(), h = frame.height();
  const QPoint icon = CentreIn(&frame, frame.findChild<QLabel*>("dlgTitleIcon"));
  // A point 5 pixels into the label and at half its height stays inside it however the title is
  // elided.
  const QPoint title = frame.titleText()->mapTo(&frame, QPoint(5, frame.titleText()->height() / 2));
  const QPoint content(w / 2, h / 2);
  struct Row {
    const char* name;
    std::function<void()> setup;
    std::vector<std::pair<QPoint, int>> points;
  } rows[] = {
      {"not resizable: no edges",
       [] {},
       {{{0, 0}, HTCAPTION}, {{w / 2, h}, HTNOWHERE}, {icon, HTCAPTION}, {title, HTCAPTION}}},
      {"resizable",
       [&] { frame.setDialogAttribute(1, true); },
       {{{0, 0}, HTTOPLEFT},
        {{w, h}, HTBOTTOMRIGHT},
        {{w, 0}, HTTOPRIGHT},
        {{0, h}, HTBOTTOMLEFT},
        {{w / 2, h}, HTBOTTOM},
        {{4, 4}, HTCAPTION},  // inside the bands: the caption test decides
        {icon, HTCAPTION},
        {title, HTCAPTION},
        {CentreIn(&frame, frame.minButton()), HTNOWHERE},
        {CentreIn(&frame, frame.maxButton()), HTNOWHERE},
        {CentreIn(&frame, frame.closeButton()), HTNOWHERE},
        {CentreIn(&frame, extension), HTNOWHERE},
        {content, HTNOWHERE}}},
      {"attribute 2 changes nothing",
       [&] { frame.setDialogAttribute(2, true); },
       {{{0, 0}, HTTOPLEFT}, {title, HTCAPTION}}},
      {"title bar hidden (attribute 3): no caption",
       [&] { frame.setDialogAttribute(3, true); },
       {{{0, 0}, HTTOPLEFT}, {{w / 2, 10}, HTNOWHERE}, {title, HTNOWHERE}}},
      {"title bar back", [&] { frame.setDialogAttribute(3, false); }, {{title, HTCAPTION}}},
      {"maximised: no edges",
       [&] {
         // Maximises through the handler directly; IsZoomed then checks the native window's state
         // rather than Qt's.
         frame.onClickMaxBtn();
         ASSERT_TRUE(IsZoomed(win32::WindowHandleOf(&frame)));
       },
       {{{0, 0}, HTCAPTION}, {{0, h / 2}, HTNOWHERE}}},
  };
  // The rows run in order and their setups build on each other: attribute 2 is tested with
  // resizing still on, and the maximised row runs with the title bar back.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.setup();
    for (const auto& [point, hit] : row.points) {
      SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
      // The Qt-side answer and the native message answer must agree for each point.
      EXPECT_EQ(frame.hitTest(point), hit);
      // The native hit test asks for the cursor's place.
      QCursor::setPos(frame.mapToGlobal(point));
      EXPECT_EQ(SendMessageW(win32::WindowHandleOf(&frame), WM_NCHITTEST, 0, 0), hit);
    }
  }
}

TEST(DialogFrame, TheStyleBitsFollowResizableAndAGoneFrameIsNeverActedOn) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  auto* frame = new CFrame;
  HWND hwnd = win32::WindowHandleOf(frame);
  // The style is read before any change, so the check shows what the frameless window starts with.
  const LONG start = GetWindowLongW(hwnd, GWL_STYLE);
  EXPECT_EQ(start & WS_CAPTION, 0);  // a frameless window has none
  // A bit that setResizable does not own is added by hand to see that turning resizing on leaves
  // it in place.
  SetWindowLongW(hwnd, GWL_STYLE, start | WS_SYSMENU);
  frame->setResizable(true);
  // Turning resizing on adds the maximise box to the native style.
  EXPECT_NE(GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX, 0);
  EXPECT_NE(GetWindowLongW(hwnd, GWL_STYLE) & WS_SYSMENU, 0);  // only Windows 7 loses it
  EXPECT_FALSE(frame->isVisible());                            // the visibility it had stays
  frame->show();
  frame->setResizable(false);
  EXPECT_TRUE(frame->isVisible());
  // Deleting the widget destroys its native window; every call after this is made with the stale
  // handle and each one is expected to fail or come back empty.
  delete frame;
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWMAXIMIZED));
  EXPECT_FALSE(SetWindowPos(hwnd, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
  EXPECT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), nullptr);
}

TEST(DialogFrame, ByDefaultOnlyCloseShowsAndACaptionDoubleClickDoesNothing) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CFrame frame;
  frame.show();
  ASSERT_TRUE(Exposed(&frame));
  // isVisibleTo checks each button's own visibility relative to the frame, so the result does not
  // depend on the frame being on screen.
  EXPECT_TRUE(frame.closeButton()->isVisibleTo(&frame));
  EXPECT_FALSE(frame.maxButton()->isVisibleTo(&frame));
  EXPECT_FALSE(frame.minButton()->isVisibleTo(&frame));
  for (QPushButton* button : {frame.minButton(), frame.maxButton(), frame.closeButton()})
    EXPECT_EQ(button->property("needClearHoverStatus").toString(), "true");
  EXPECT_EQ(frame.maxButton()->property("type").toString(), "max");
  EXPECT_EQ(frame.objectName(), "CDialogBase");
  // The maximise hint is among the flags even though the maximise button is hidden by default.
  EXPECT_EQ(frame.windowFlags() & (Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMaximizeButtonHint),
            Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMaximizeButtonHint);

  const QRect before = frame.geometry();
  // A double click on the caption, in a frame without maximise, must leave both the geometry and
  // the state alone.
  DoubleClick(&frame, QPoint(200, 15));
  EXPECT_EQ(frame.geometry(), before);
  EXPECT_FALSE(frame.isMaximized());
  EXPECT_EQ(frame.hitTest(QPoint(0, 0)), HTCAPTION);  // not resizable: no corner
  // The native message: swallowed too.
  EXPECT_EQ(SendMessageW(win32::WindowHandleOf(&frame), WM_NCLBUTTONDBLCLK, HTCAPTION, 0), 0);
  EXPECT_FALSE(frame.isMaximized());
}

TEST(DialogFrame, WithMaximiseADoubleClickOrTheButtonFillsTheWorkAreaAndRestoresTheOldGeometry) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CFrame frame;
  frame.setTitleButtons(7);
  frame.show();
  ASSERT_TRUE(Exposed(&frame));
  EXPECT_TRUE(frame.maxButton()->isVisibleTo(&frame));
  EXPECT_TRUE(frame.minButton()->isVisibleTo(&frame));
  const QRect before = frame.geometry();
  // The native work area must equal Qt's available geometry, because the waits below compare the
  // frame against it.
  const QRect work = WorkArea(&frame);
  EXPECT_EQ(work, frame.screen()->availableGeometry());

  struct Way {
    const char* name;
    std::function<void()> toggle;
  } ways[] = {
      {"caption double click", [&] { DoubleClick(&frame, QPoint(200, 15)); }},
      {"maximise button", [&] { frame.maxButton()->click(); }},
  };
  // Each way is used twice: once to maximise and check the work area, once to restore `before`.
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.toggle();
    // Maximising goes through the native window and lands later, so the test pumps for up to ten
    // seconds; the width printed on failure shows how far it got.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame.geometry() == work; }, std::chrono::seconds(10)))
        << frame.geometry().width();
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_EQ(frame.maxButton()->property("type").toString(), "restore");
    // The caption of a maximised frame does not move it.
    Drag(&frame, QPoint(200, 15), QPoint(40, 30));
    EXPECT_EQ(frame.geometry(), work);
    way.toggle();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame.geometry() == before; }, std::chrono::seconds(10)));
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(frame.maxButton()->property("type").toString(), "max");
  }
  // A double click on an edge toggles even without the maximise button.
  frame.setTitleButtons(1);
  frame.setResizable(true);
  // The last row, height - 1, lies inside the 4-pixel bottom band, so the double click falls on an
  // edge rather than on content.
  DoubleClick(&frame, QPoint(frame.width() / 2, frame.height() - 1));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return frame.geometry() == work; }, std::chrono::seconds(10)));
}

TEST(DialogFrame, APressOnTheCaptionMovesAndOnAnEdgeResizesButNotOnAButton) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CFrame frame;
  frame.setTitleButtons(7);
  frame.setResizable(true);
  frame.show();
  ASSERT_TRUE(Exposed(&frame));
  const QRect start = frame.geometry();
  // A drag on the caption moves the frame by exactly the drag, with its size unchanged.
  Drag(&frame, QPoint(200, 15), QPoint(40, 30));
  EXPECT_EQ(frame.geometry(), start.translated(40, 30));

  const QRect moved = frame.geometry();
  // The bottom-right pixel lies in both bands, so the drag grows the size by the drag while the
  // top-left stays.
  Drag(&frame, QPoint(moved.width() - 1, moved.height() - 1), QPoint(50, 20));
  EXPECT_EQ(frame.geometry(), QRect(moved.topLeft(), moved.size() + QSize(50, 20)));

  const QRect resized = frame.geometry();
  // A press on a button and a press on the content start neither a move nor a resize.
  Drag(&frame, CentreIn(&frame, frame.closeButton()), QPoint(40, 30));
  Drag(&frame, QPoint(200, 200), QPoint(40, 30));  // the content
  EXPECT_EQ(frame.geometry(), resized);
  EXPECT_TRUE(frame.isVisible());  // the button had the press, but the release left it
}

TEST(DialogFrame, ALongTitleIsElidedToTheRoomTheTitleBarLeaves) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CFrame frame;
  frame.setTitleButtons(7);
  frame.show();
  ASSERT_TRUE(Exposed(&frame));
  // The text is repeated six times so that it is far wider than any title bar here.
  const QString longTitle = QString::fromUtf8("股票PK 贵州茅台 五粮液 泸州老窖 山西汾酒 洋河股份 ").repeated(6);
  frame.setTitle(longTitle);
  QLabel* label = frame.titleText();
  // The full title is kept in the label's "Title" property while the label shows the shortened
  // text.
  EXPECT_EQ(label->property("Title").toString(), longTitle);
  EXPECT_NE(label->text(), longTitle);
  EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
  // Room is the bar's width less 20, less each other visible direct child's width plus 10: a
  // 400-pixel bar with one visible 30-pixel child leaves 400 - 20 - 40 = 340.
  int room = frame.titleBar()->width() - 20;
  for (QWidget* child : frame.titleBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != label && child->isVisible()) room -= child->width() + 10;
  EXPECT_EQ(label->maximumWidth(), room);
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), room);
  // The window title follows the shortened label text, not the full title.
  EXPECT_EQ(frame.windowTitle(), label->text());

  frame.setTitle("");  // an empty title changes nothing
  EXPECT_EQ(label->property("Title").toString(), longTitle);
  // A wider frame leaves more room: the title grows again.
  const QString narrow = label->text();
  frame.resize(780, frame.height());
  // Resizing elides the title again later, so the test pumps until the shown text is longer than
  // before.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return label->text().size() > narrow.size(); }, std::chrono::seconds(10)));
  // A short title that fits is shown whole, with no ellipsis.
  frame.setTitle("PK");
  EXPECT_EQ(label->text(), "PK");
}

TEST(DialogFrame, MinimisedAPanelShowsAtTheWorkAreasBottomLeftAndGoesWhenTheFrameIsActivated) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CFrame frame;
  frame.setTitleButtons(7);
  frame.show();
  ASSERT_TRUE(Exposed(&frame));
  frame.minButton()->click();
  CDialogBaseMinimizedPanel* panel = PanelOf(&frame);
  ASSERT_TRUE(panel);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_TRUE(panel->isVisible());
  // The panel has a fixed size, whatever the frame's size.
  EXPECT_EQ(panel->size(), QSize(145, 27));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // bottom() + 1 is the work area's exclusive bottom, so the panel sits on it, 6 pixels in from
  // the left: a 0,0,800,560 area puts it at (6, 533).
  EXPECT_EQ(panel->geometry(), QRect(area.left() + 6, area.bottom() + 1 - 27, 145, 27));
  EXPECT_EQ(panel->objectName(), "CDialogBaseMinimizedPanel");
  EXPECT_FALSE(panel->styleSheet().isEmpty());
  EXPECT_FALSE(panel->styleSheet().contains('$')) << panel->styleSheet().toStdString();

  // Restoring from the panel hides the panel and shows the frame again.
  panel->findChild<QPushButton*>("dlgRestoreBtn")->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(frame.isVisible());

  frame.minButton()->click();
  EXPECT_EQ(PanelOf(&frame), panel);  // kept from the first minimise
  ASSERT_TRUE(panel->isVisible());
  // Showing and activating the frame removes the panel only later, so the test pumps for it.
  frame.show();
  frame.activateWindow();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !panel->isVisible(); }, std::chrono::seconds(10)));

  frame.minButton()->click();
  // The panel's maximise button both hides the panel and maximises the frame.
  panel->findChild<QPushButton*>("dlgMaxBtn")->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(testsupport::PumpUntil([&] { return frame.isMaximized(); }, std::chrono::seconds(10)));

  frame.minButton()->click();
  frame.closeButton()->click();  // closes the panel too
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(frame.isVisible());
}

TEST(DialogFrame, APanelOfPaletteOneClosesOnBroadcast145Or146AndOfPaletteZeroDoesNot) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  struct Row {
    bool palette;
    int broadcast;
    bool closes;
  } rows[] = {{true, 145, true}, {true, 146, true}, {false, 145, false}, {false, 146, false}};
  // Each row builds its own frame inside the loop, so no panel carries over from one row to the
  // next.
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "palette " << row.palette << ", broadcast " << row.broadcast);
    CFrame frame(row.palette);
    frame.setTitleButtons(7);
    frame.show();
    frame.minButton()->click();
    CDialogBaseMinimizedPanel* panel = PanelOf(&frame);
    ASSERT_TRUE(panel && panel->isVisible());
    // Visibility is checked right after the broadcast, with no event pumping in between.
    CKWBroadcastManager::getInstance().broadcastMsg(row.broadcast, BROADCAST_DATA());
    EXPECT_EQ(panel->isVisible(), !row.closes);
  }
}

TEST(DialogFrame, APictureOfAFrameWithTitleButtonsAndContentInTheSkinsTitleColour) {
  PK_FRAME_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CFrame frame;
  // The sheet has to be named before setQss, which asks qssFile for it.
  frame.sheet = "testFrame.qss";
  frame.setTitle(QString::fromUtf8("股票PK"));
  frame.setTitleButtons(7);
  frame.setQss();
  frame.show();
  ASSERT_TRUE(Exposed(&frame));
  // A skin change restyles the title bar in the palette's title colour.
  ASSERT_TRUE(CKWPaletteLoad::instanceExists(KWAPP_PALETTE_FIRST));
  CKWBroadcastManager::getInstance().broadcastMsg(135, BROADCAST_DATA());
  // The colour is read after the broadcast, so it is the one the restyle used.
  const QColor title = *CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST)->getCustomColor("qDlg.titleBkColor");
  const QImage grab = frame.grab().toImage();
  // The picture is saved for people to look at; only the pixel checks below decide the test.
  const QString png = testsupport::OutputFolder("qdlgforge") + "/dialog-frame.png";
  EXPECT_TRUE(grab.save(png));
  // The sample point is 3 pixels below the bar's top at its middle, and it must match the palette
  // colour exactly.
  const QPoint inTitle = frame.titleBar()->mapTo(&frame, QPoint(frame.titleBar()->width() / 2, 3));
  EXPECT_EQ(QColor(grab.pixel(inTitle)), title);

  // The title buttons show their images (the icons' grey), not empty squares; the maximise
  // button shows the restore image while the frame is maximised.
  auto buttonImage = [&](QPushButton* button) {
    // Grabs only the button's rectangle, given in frame coordinates, from the rendered frame.
    return frame.grab(QRect(button->mapTo(&frame, QPoint(0, 0)), button->size())).toImage();
  };
  const QRgb grey = qRgb(160, 164, 170);
  auto hasGrey = [&](const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xffffff) == (grey & 0xffffff)) return true;
    return false;
  };
  for (QPushButton* button : {frame.minButton(), frame.maxButton(), frame.closeButton()})
    EXPECT_TRUE(hasGrey(buttonImage(button))) << button->objectName().toStdString();
  const QImage maximise = buttonImage(frame.maxButton());
  frame.maxButton()->click();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return frame.maxButton()->property("type") == "restore"; }));
  const QImage restore = buttonImage(frame.maxButton());
  EXPECT_TRUE(hasGrey(restore));
  // After maximising, the same button must show a different image that still holds the icon grey.
  EXPECT_NE(restore, maximise);
}

}  // namespace
