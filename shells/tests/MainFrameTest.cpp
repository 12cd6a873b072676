// The real CMainFrame of both kinds in the test process, offscreen, with the environment made
// by the test (EnvKit's default bars) and, where the test must see what the frame hands on, a
// business processor of the test's own. The outside libraries' records (MonitorKit's, MiscKit's,
// EnvKit's) are read from a call log of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "CMainFrame.h"
#include "CPackager.h"
#include "EnvKit.h"
#include "MsgMonitorEvent.h"
#include "ShellResources.h"
#include "WindowMessages.h"
#include "WorkspaceClasses.h"
#include "testsupport/HostProgram.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

// Evaluated during static initialisation, so the Qt test application is in place before any case
// makes a window.
const bool s_qt = testsupport::UseQtTestApplication();

// Records what reaches it; consumes the messages the test names.
class CTestProcessor : public IBusinessProcessor {
 public:
  // Records every message with its wParam, whether or not it is consumed; reports it handled only
  // when the test has put that message in consume, and returns 0 either way.
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM, BOOL* handled) override {
    seen.push_back({message, wParam});
    *handled = consume.count(message) ? TRUE : FALSE;
    return 0;
  }
  // In arrival order, duplicates kept.
  std::vector<std::pair<UINT, WPARAM>> seen;
  // Empty by default, so nothing is handled here and the frame goes on with its own handling.
  std::set<UINT> consume;
  // Matches message and wParam together, so a style refresh of 135 is told apart from one of 136.
  bool Saw(UINT message, WPARAM wParam) const {
    for (const auto& m : seen)
      if (m.first == message && m.second == wParam) return true;
    return false;
  }
};

// A window that notes the messages it gets.
class CProbeWnd : public CWnd {
 public:
  // Notes every message before the ordinary window handling, so the probe still behaves as a
  // window, for instance when it is hidden.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(message);
    if (message == WM_MOVE) moves.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // The two parameters of each WM_MOVE, kept apart, in order; the move case compares the last one
  // with the frame's client origin.
  std::vector<std::pair<WPARAM, LPARAM>> moves;
  bool Got(UINT message) const { return std::find(messages.begin(), messages.end(), message) != messages.end(); }
  std::vector<UINT> messages;
};

// A frame that notes the monitor events it passes on to its default handling.
class CFrameNotingDefault : public CMainFrame {
 public:
  using CMainFrame::CMainFrame;
  // Notes only monitor events and still calls the frame's own default handling, so the frame
  // behaves as an unsubclassed one.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FRAME_MONITOR_EVENT) passedOn.push_back({wParam, lParam});
    return CMainFrame::DefWindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<WPARAM, LPARAM>> passedOn;
};

// Keeps, in file order, the lines of the named call whose pid is this process's, so lines another
// process wrote to the same log are not counted.
std::vector<Json::Value> OwnLines(const std::string& path, const std::string& call) {
  std::vector<Json::Value> own;
  for (const Json::Value& line : testsupport::CallsNamed(testsupport::ReadJsonLines(path), call))
    if (line["pid"].asInt64() == getpid()) own.push_back(line);
  return own;
}

// The child's screen rectangle in the parent's client coordinates, so the expected rectangles do
// not depend on where the frame sits on the screen.
CRect ChildRect(CWnd* parent, CWnd* child) {
  CRect r;
  child->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  return r;
}

// The MDI client is reached through its raw handle and mapped into the frame's client coordinates
// like the bars.
CRect MDIClientRect(CMainFrame* frame) {
  CRect r;
  ::GetWindowRect(frame->m_hWndMDIClient, &r);
  frame->ScreenToClient(&r);
  return r;
}

class ShellFrame : public ::testing::Test {
 protected:
  // Messages pumped on this thread go through AfxPreTranslateMessage, so the frame's
  // PreTranslateMessage sees the keys the cases send; the previous translator is kept for
  // TearDown.
  void SetUp() override {
    m_previous = win32::SetThreadMessagePreTranslator([](MSG* msg) { return AfxPreTranslateMessage(msg); });
  }
  // Undoes Open in reverse: the frame goes while the application and environment still exist, then
  // the application, the environment, the translator, and last the DPI variable.
  void TearDown() override {
    if (m_frame) m_frame->DestroyWindow();
    m_frame = nullptr;
    m_app.reset();
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
    win32::SetThreadMessagePreTranslator(m_previous);
    m_dpi.reset();
  }

  // The frame of the kind at 1000 x 700, not maximised, its bars laid out (or as it was made).
  CMainFrame* Open(SHELL_KIND kind, int dpi = 96, bool place = true, CMainFrame* made = nullptr) {
    // Set before the resources, environment and frame are made, so the frame starts at this DPI;
    // emplace replaces any earlier scoped value.
    m_dpi.emplace("MISCKIT_DPI", std::to_string(dpi));
    RegisterShellResources(kind);
    m_env = CGlobalEnv::InitGlobalEnv();
    m_processor = new CTestProcessor;
    // From here on, whatever the frame hands to the business processor reaches the test's
    // processor.
    CGlobalEnv::SetMember(m_env->m_pBusinessProcessor, m_processor);
    m_app = std::make_unique<CWinApp>();
    // The first template the Esc and Ctrl+F4 case uses to make an MDI child of its own.
    m_app->AddDocTemplate(
        new CMultiDocTemplate(129, RUNTIME_CLASS(COrbAppDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(COrbAppView)));
    // made lets a subclass such as CFrameNotingDefault go through the same setup.
    m_frame = made ? made : new CMainFrame(kind);
    m_app->m_pMainWnd = m_frame;
    // A failed load returns nullptr, which each case's ASSERT_TRUE stops on.
    if (!m_frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return nullptr;
    // Without placing, the frame keeps the size and show state it chose itself, which the
    // DealHostSize cases check.
    if (!place) return m_frame;
    m_frame->ShowWindow(SW_SHOWNORMAL);
    // 1000 x 700 gives a 994 x 696 client: 6 pixels of border across and 4 down.
    m_frame->MoveWindow(100, 50, 1000, 700);
    return m_frame;
  }
  // The log is read afresh each time, so a count taken before and after a message shows what that
  // message added.
  std::vector<Json::Value> Calls(const std::string& call) { return OwnLines(m_folder.Native("calls.jsonl"), call); }

  testsupport::CProgramFolder m_folder;
  // Members are made in declaration order, so the folder exists before these variables name it.
  const testsupport::CScopedEnv m_userState{"MISCKIT_USER_DIR", m_folder.Native()};
  const testsupport::CScopedEnv m_callLog{"OUTSIDE_CALL_LOG", m_folder.Native("calls.jsonl")};
  // Optional because the DPI is only known in Open.
  std::optional<testsupport::CScopedEnv> m_dpi;
  win32::MessagePreTranslator m_previous = nullptr;
  CComPtr<CGlobalEnv> m_env;
  CTestProcessor* m_processor = nullptr;  // the environment holds it
  std::unique_ptr<CWinApp> m_app;
  CMainFrame* m_frame = nullptr;
};

// The cases that hold for both programs, once for each.
class ShellFrameOfEachKind : public ShellFrame, public ::testing::WithParamInterface<SHELL_KIND> {};

// Each TEST_P runs once per kind, named OrbApp and DealHost.
INSTANTIATE_TEST_SUITE_P(BothShells, ShellFrameOfEachKind, ::testing::Values(SHELL_ORBAPP, SHELL_DEALHOST),
                         [](const ::testing::TestParamInfo<SHELL_KIND>& info) {
                           return std::string(info.param == SHELL_ORBAPP ? "OrbApp" : "DealHost");
                         });

TEST_F(ShellFrame, BarsSitWhereTheLayoutPutsThemAndFollowTheSizesTheModulesSend) {
  CMainFrame* frame = Open(SHELL_ORBAPP);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(frame->m_pCaptionBar && frame->m_pToolBar && frame->m_pBottomBar && frame->m_pTradeBar &&
              frame->m_pTreeBar);
  CRect client;
  frame->GetClientRect(&client);
  // orbapp insets its bars by one pixel from the client edges; the MDI client runs from 24, below
  // the caption's gap row, to 402, where the 250-pixel trade bar starts.
  EXPECT_EQ(client, CRect(0, 0, 994, 696));
  EXPECT_EQ(ChildRect(frame, frame->m_pCaptionBar), CRect(1, 1, 993, 23));
  EXPECT_EQ(ChildRect(frame, frame->m_pBottomBar), CRect(1, 652, 993, 695));
  EXPECT_EQ(ChildRect(frame, frame->m_pTradeBar), CRect(1, 402, 994, 652));
  EXPECT_EQ(MDIClientRect(frame), CRect(1, 24, 994, 402));

  // lParam carries the new height of the trade bar.
  frame->SendMessage(WM_FRAME_TRADE_HEIGHT, 0, 120);
  EXPECT_EQ(ChildRect(frame, frame->m_pTradeBar).Height(), 120);
  frame->SendMessage(WM_FRAME_TRADE_HEIGHT, 0, -50);  // below 0 counts as 0: no trade bar
  EXPECT_TRUE(ChildRect(frame, frame->m_pTradeBar).IsRectEmpty());
  frame->SendMessage(WM_FRAME_TOOL_HEIGHT, 0, 30);
  // With a 30-pixel tool bar it sits right under the caption's gap row: 24 to 54.
  EXPECT_EQ(ChildRect(frame, frame->m_pToolBar), CRect(1, 24, 993, 54));
  // In compact mode the tool bar disappears and the bottom bar shrinks to one pixel.
  frame->SendMessage(WM_FRAME_COMPACT_MODE, 0, 1);
  EXPECT_TRUE(ChildRect(frame, frame->m_pToolBar).IsRectEmpty());
  EXPECT_EQ(ChildRect(frame, frame->m_pBottomBar), CRect(1, 694, 993, 695));
}

// The gaps the bars leave are painted in the border colour, in client coordinates (the
// window's pixel is the client's moved by the 3/1 border).
TEST_P(ShellFrameOfEachKind, TheGapsBetweenTheBarsTakeTheBorderColourAndBothFramesAreShot) {
  const SHELL_KIND kind = GetParam();
  CMainFrame* frame = Open(kind);
  ASSERT_TRUE(frame);
  QApplication::processEvents();  // what the frame's making posted
  QImage shot = frame->Widget()->grab().toImage();
  EXPECT_FALSE(
      testsupport::SavePng(shot, "shells", kind == SHELL_ORBAPP ? "main-frame-orbapp" : "main-frame-dealhost").empty());
  if (kind == SHELL_DEALHOST) return;  // its bars and client cover the whole client area
  // The shot is the whole window, border included, so a client pixel (x, y) is read at (x + 3, y +
  // 1).
  ASSERT_EQ(shot.width(), 1000);
  const QColor border = ColorFromRef(0x0F0F0F);
  // The left column, the top row, the right column, the bottom row, and the row between the
  // caption and what lies below it.
  const struct { int x, y; } gaps[] = {{0, 300}, {500, 0}, {993, 10}, {500, 695}, {500, 23}};
  for (const auto& g : gaps) EXPECT_EQ(shot.pixelColor(g.x + 3, g.y + 1), border) << g.x << "," << g.y;
  // Inside a bar the bar draws itself.
  EXPECT_NE(shot.pixelColor(500 + 3, 10 + 1), border);
}

TEST_F(ShellFrame, AtHigherDpiOrbAppsBarsScale) {
  CMainFrame* frame = Open(SHELL_ORBAPP, 120);
  ASSERT_TRUE(frame);
  frame->SendMessage(WM_FRAME_TRADE_HEIGHT, 0, 120);
  // 120 DPI is 1.25 times 96: a height of 120 becomes 150.
  EXPECT_EQ(ChildRect(frame, frame->m_pTradeBar).Height(), 150);
  // The 22-pixel caption comes to 28 (27.5 at 1.25 times).
  EXPECT_EQ(ChildRect(frame, frame->m_pCaptionBar), CRect(1, 1, 993, 29));
}

TEST_F(ShellFrame, AtHigherDpiDealHostMovesOnlyItsMdiClient) {
  CMainFrame* frame = Open(SHELL_DEALHOST, 120);
  ASSERT_TRUE(frame);
  // dealhost makes only the caption and bottom bars.
  EXPECT_FALSE(frame->m_pToolBar || frame->m_pTradeBar || frame->m_pTreeBar);
  const CRect caption = ChildRect(frame, frame->m_pCaptionBar);
  const CRect bottom = ChildRect(frame, frame->m_pBottomBar);
  // dealhost's bars touch the client edges, without orbapp's one-pixel inset.
  EXPECT_EQ(caption, CRect(0, 0, 994, 28));
  EXPECT_EQ(bottom, CRect(0, 643, 994, 696));
  EXPECT_EQ(MDIClientRect(frame), CRect(0, 28, 994, 643));
  frame->SendMessage(WM_FRAME_TRADE_HEIGHT, 0, 120);
  // Though it has no trade bar, the trade height still takes 150 pixels (120 scaled) off the MDI
  // client's bottom: 643 becomes 493.
  EXPECT_EQ(MDIClientRect(frame), CRect(0, 28, 994, 493));
  EXPECT_EQ(ChildRect(frame, frame->m_pCaptionBar), caption);
  EXPECT_EQ(ChildRect(frame, frame->m_pBottomBar), bottom);
  frame->SendMessage(WM_FRAME_COMPACT_MODE, 0, 1);
  EXPECT_EQ(ChildRect(frame, frame->m_pBottomBar).Height(), 0);
}

TEST_P(ShellFrameOfEachKind, MinimumSizesByProgramAndADpiChangeMovesRescalesAndTellsTheBars) {
  const SHELL_KIND kind = GetParam();
  // Opened at 144 DPI so the change to 120 below is a real change.
  CMainFrame* frame = Open(kind, 144);
  ASSERT_TRUE(frame);
  MINMAXINFO info{};
  frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The minimum track size depends on the kind only: orbapp 1200 x 900, dealhost 760 x 400.
  EXPECT_EQ(info.ptMinTrackSize.x, kind == SHELL_ORBAPP ? 1200 : 760);
  EXPECT_EQ(info.ptMinTrackSize.y, kind == SHELL_ORBAPP ? 900 : 400);

  CProbeWnd probe;
  ASSERT_TRUE(probe.CreateEx(0, nullptr, L"bar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CWnd* bottom = frame->m_pBottomBar;
  // The probe stands in for the bottom bar to see whether the DPI change is passed on; the real
  // bar is put back before any assertion can end the case.
  frame->m_pBottomBar = &probe;
  // 1300 x 900, which the frame must take exactly as its new window rectangle.
  RECT suggested{40, 30, 1340, 930};
  // The new DPI, 120, for both axes.
  frame->SendMessage(WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
  frame->m_pBottomBar = bottom;
  EXPECT_EQ(frame->m_nDPI, 120);
  EXPECT_TRUE(probe.Got(WM_DPICHANGED));
  CRect window;
  frame->GetWindowRect(&window);
  EXPECT_EQ(window, CRect(suggested));
  EXPECT_EQ(ChildRect(frame, frame->m_pCaptionBar).Height(), 28);  // 22 at 120 DPI
  probe.DestroyWindow();
}

TEST_F(ShellFrame, OrbAppsEnvironmentMakesTheWorkspaceWhoseContainerForwardsTheStyleRefresh) {
  CMainFrame* frame = Open(SHELL_ORBAPP);
  ASSERT_TRUE(frame);
  CGlobalEnv::SetMember(m_env->m_pConfigOperator, nullptr);
  // Without a config operator the environment cannot be set up and no MDI child is made.
  EXPECT_FALSE(frame->InitEnvironment());
  EXPECT_FALSE(frame->MDIGetActive());
  CComPtr<CConfigOperator> configOperator(new CConfigOperator);
  CGlobalEnv::SetMember(m_env->m_pConfigOperator, configOperator);
  ASSERT_TRUE(frame->InitEnvironment());
  ASSERT_TRUE(frame->MDIGetActive());
  // The view manager is found through the workspace host window the environment keeps.
  CViewManager* view = CViewManager::FromWorkspaceHost(m_env->m_hWorkspaceHostWnd);
  ASSERT_TRUE(view && view->GetElementContainer());
  // 136 is not orbapp's own number, so the container's refresh goes on to the business processor;
  // the pump allows for it being posted.
  view->GetElementContainer()->SendMessage(WM_FRAME_STYLE_REFRESH, 136, 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_processor->Saw(WM_FRAME_STYLE_REFRESH, 136); }));
}

// A move reaches the caption bar as x in wParam and y in lParam, apart, in both programs.
TEST_P(ShellFrameOfEachKind, AMoveIsPassedToTheCaptionBarWithXAndYApart) {
  const SHELL_KIND kind = GetParam();
  CMainFrame* frame = Open(kind);
  ASSERT_TRUE(frame);
  CProbeWnd probe;
  ASSERT_TRUE(probe.CreateEx(0, nullptr, L"bar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CWnd* caption = frame->m_pCaptionBar;
  // The probe stands in for the caption bar so the WM_MOVE it is sent can be read.
  frame->m_pCaptionBar = &probe;
  frame->MoveWindow(200, 150, 1000, 700);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !probe.moves.empty(); }));
  frame->m_pCaptionBar = caption;
  CPoint client(0, 0);
  // The expected values are the client origin in screen coordinates, not the window's corner.
  frame->ClientToScreen(&client);
  ASSERT_FALSE(probe.moves.empty());
  EXPECT_EQ(probe.moves.back().first, static_cast<WPARAM>(client.x));
  EXPECT_EQ(probe.moves.back().second, static_cast<LPARAM>(client.y));
  probe.DestroyWindow();
}

TEST_P(ShellFrameOfEachKind, FrameMessagesReachTheirTargetsAndTheRestTakesTheHookPath) {
  const SHELL_KIND kind = GetParam();
  CMainFrame* frame = Open(kind);
  ASSERT_TRUE(frame);
  CProbeWnd probe;
  ASSERT_TRUE(probe.CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));

  // The updater's notice: recorded while enabled; dropped with 0 while a modal runs.
  const size_t before = Calls("CheckUpdatePackageStateByMsg").size();
  // wParam 1 while the frame is enabled: one call recorded.
  frame->SendMessage(WM_CLIENT_DOWNFINISH, 1, 0);
  EXPECT_EQ(Calls("CheckUpdatePackageStateByMsg").size(), before + 1);
  // A disabled frame is how a running modal looks to it.
  frame->EnableWindow(FALSE);
  EXPECT_EQ(frame->SendMessage(WM_CLIENT_DOWNFINISH, 1, 0), 0);
  EXPECT_EQ(Calls("CheckUpdatePackageStateByMsg").size(), before + 1);
  frame->EnableWindow(TRUE);

  // The echo goes back to the window named; the trade bar's message only in orbapp.
  frame->SendMessage(WM_FRAME_ECHO, 0, reinterpret_cast<LPARAM>(probe.m_hWnd));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return probe.Got(WM_FRAME_ECHO); }));
  // The probe stands in for the trade bar to see whether the forward arrives.
  CWnd* tradeBar = frame->m_pTradeBar;
  frame->m_pTradeBar = &probe;
  frame->SendMessage(WM_TRADEBAR_FORWARD, 0, 0);
  if (kind == SHELL_ORBAPP) {
    EXPECT_TRUE(testsupport::PumpUntil([&] { return probe.Got(WM_TRADEBAR_FORWARD); }));
  } else {
    QApplication::processEvents();  // a forward would have been posted by now
    EXPECT_FALSE(probe.Got(WM_TRADEBAR_FORWARD));
  }
  frame->m_pTradeBar = tradeBar;

  // The style refresh of the program's own number stays with the frame; others go on.
  const WPARAM own = kind == SHELL_ORBAPP ? 135 : 136;
  // orbapp's own number is 135, dealhost's 136.
  const WPARAM other = kind == SHELL_ORBAPP ? 136 : 135;
  // Cleared first, so the dealhost check shows that its own-number refresh set the flag.
  frame->m_bBorderDirty = FALSE;
  frame->SendMessage(WM_FRAME_STYLE_REFRESH, own, 0);
  frame->SendMessage(WM_FRAME_STYLE_REFRESH, other, 0);
  EXPECT_FALSE(m_processor->Saw(WM_FRAME_STYLE_REFRESH, own));
  EXPECT_TRUE(m_processor->Saw(WM_FRAME_STYLE_REFRESH, other));
  if (kind == SHELL_DEALHOST) {
    EXPECT_TRUE(frame->m_bBorderDirty);
  }

  // A size the business processor handles gets no default handling: the hot-key manager
  // hears nothing of it.
  m_processor->consume = {WM_SIZE};
  // Counts the hot-key manager's logged messages whose number is 5, WM_SIZE's.
  auto sizeNotices = [&] {
    size_t n = 0;
    for (const Json::Value& call : Calls("IHotKeyManager::OnHotKeyMessage")) n += call["args"]["message"].asInt() == 5;
    return n;
  };
  const size_t notices = sizeNotices();
  // The processor consumes the size and returns 0, and no notice reaches the hot-key manager.
  EXPECT_EQ(frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400)), 0);
  EXPECT_EQ(sizeNotices(), notices);
  m_processor->consume.clear();
  // A size back to the current client size, not consumed, takes the default path: one notice more.
  frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(994, 696));
  EXPECT_EQ(sizeNotices(), notices + 1);
  probe.DestroyWindow();
}

TEST_F(ShellFrame, MonitorEventsAreResolvedByHandleRecordedReleasedAndPassedOnAsSent) {
  auto* frame = new CFrameNotingDefault(SHELL_DEALHOST);
  ASSERT_TRUE(Open(SHELL_DEALHOST, 96, true, frame));
  // Unresolvable lParams (0, a handle never registered, and below a handle to an object that is no
  // packager) return 0 and are not passed on, as the count of 2 later shows.
  EXPECT_EQ(frame->SendMessage(WM_FRAME_MONITOR_EVENT, 0, 0), 0);
  EXPECT_EQ(frame->SendMessage(WM_FRAME_MONITOR_EVENT, 0, 0x7FFFFFF0), 0);
  CComPtr<CUnknown> notAPackager(new CConfigOperator);
  UINT wrong = m_env->RegisterObjectHandle(notAPackager);
  EXPECT_EQ(frame->SendMessage(WM_FRAME_MONITOR_EVENT, 0, wrong), 0);

  // A state event that must come out as a MonitorConfigRecord of type 1 with this key and value.
  _MSG_MONITOR_EVENT state;
  state.bState = true;
  state.bOnlyOnce = true;
  state.strKey = "FrameStateKey";
  state.strValue = "开";
  _MSG_MONITOR_EVENT statistic;
  // A statistic event that must come out as a RecStatisticsDataFuncType record of type 7.
  statistic.nType = 7;
  statistic.strValue = "统计值";
  CComPtr<CPackager<_MSG_MONITOR_EVENT>> statePackager(new CPackager<_MSG_MONITOR_EVENT>(state));
  CComPtr<CPackager<_MSG_MONITOR_EVENT>> statisticPackager(new CPackager<_MSG_MONITOR_EVENT>(statistic));
  const UINT stateHandle = m_env->RegisterObjectHandle(statePackager);
  // An arbitrary wParam, to show it reaches the default handling unchanged.
  frame->SendMessage(WM_FRAME_MONITOR_EVENT, 0x5A, stateHandle);
  frame->SendMessage(WM_FRAME_MONITOR_EVENT, 0, m_env->RegisterObjectHandle(statisticPackager));
  // A resolved event goes on to the default handling with the sender's own parameters.
  ASSERT_EQ(frame->passedOn.size(), 2u);
  EXPECT_EQ(frame->passedOn[0], std::make_pair(WPARAM(0x5A), LPARAM(stateHandle)));

  bool stateSeen = false;
  for (const Json::Value& record : Calls("MonitorConfigRecord"))
    stateSeen |=
        record["args"]["key"] == "FrameStateKey" && record["args"]["value"] == "开" && record["args"]["type"] == 1;
  EXPECT_TRUE(stateSeen);
  bool statisticSeen = false;
  for (const Json::Value& record : Calls("RecStatisticsDataFuncType"))
    statisticSeen |= record["args"]["type"] == 7 && record["args"]["value"] == "统计值";
  EXPECT_TRUE(statisticSeen);
  // The frame kept no reference: ours and the handle table's are all that is left.
  EXPECT_EQ(statePackager->AddRef(), 3u);
  statePackager->Release();
}

TEST_F(ShellFrame, EscHidesAModulesPopupCtrlF4KeepsTheWorkspaceAndF10ReachesDealHostsFrame) {
  CMainFrame* frame = Open(SHELL_DEALHOST);
  ASSERT_TRUE(frame);
  POSITION position = m_app->GetFirstDocTemplatePosition();
  CDocTemplate* docTemplate = m_app->GetNextDocTemplate(position);
  CDocument* doc = docTemplate->CreateNewDocument();
  // The child comes from the fixture's template, so the workspace child is the kind the frame
  // really hosts.
  CFrameWnd* child = docTemplate->CreateNewFrame(doc, nullptr);
  ASSERT_TRUE(child);
  docTemplate->InitialUpdateFrame(child, doc, TRUE);
  // The handle is kept because after a close the CFrameWnd pointer could no longer be used to ask.
  HWND childWnd = child->m_hWnd;

  // Esc in the frame: the normal translation.
  MSG esc{frame->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  ::SetForegroundWindow(frame->m_hWnd);
  // Esc is handled by which window is active, so the case waits until activation has arrived.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetActiveWindow() == frame->m_hWnd; }));
  // FALSE: the frame leaves the key to the normal translation.
  EXPECT_FALSE(frame->PreTranslateMessage(&esc));
  // Esc in a module's popup: it gets 0x465 and is hidden.
  CProbeWnd popup;
  // A visible popup with no parent, as a module's popup is.
  ASSERT_TRUE(popup.CreateEx(0, nullptr, L"popup", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  ::SetForegroundWindow(popup.m_hWnd);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetActiveWindow() == popup.m_hWnd; }));
  esc.hwnd = popup.m_hWnd;
  // TRUE: the frame consumes the Esc itself.
  EXPECT_TRUE(frame->PreTranslateMessage(&esc));
  EXPECT_TRUE(popup.Got(WM_POPUP_ESCAPE));
  EXPECT_FALSE(popup.IsWindowVisible());
  popup.DestroyWindow();

  ::SetForegroundWindow(frame->m_hWnd);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetActiveWindow() == frame->m_hWnd; }));
  CView* view = child->GetActiveView();
  ASSERT_TRUE(view);
  CWnd* target = view;
  // Sends the Qt key event synchronously to the widget of target, which is captured by reference,
  // so the reassignment below redirects later keys.
  auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, k, modifiers);
    QApplication::sendEvent(target->Widget(), &event);
  };
  // Control goes down first, with its modifier set, as a real keyboard sends it.
  key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  key(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
  QApplication::processEvents();      // a close would have been posted by now
  ASSERT_TRUE(::IsWindow(childWnd));  // the workspace stays open
  key(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier);
  key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);

  // F10 with the frame's own focus: a plain key press that the frame hands on.
  target = frame;
  key(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  key(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
  // F10 arrives as WM_KEYDOWN, not as the system key message.
  EXPECT_TRUE(m_processor->Saw(WM_KEYDOWN, VK_F10));
  EXPECT_FALSE(m_processor->Saw(WM_SYSKEYDOWN, VK_F10));
}

TEST_F(ShellFrame, TheCostTimerChecksTheProcessAndTheTitleIsTheProductsWindowTitle) {
  CMainFrame* frame = Open(SHELL_ORBAPP);
  ASSERT_TRUE(frame);
  // The cost timer's tick, sent directly rather than waited for.
  frame->SendMessage(WM_TIMER, CMainFrame::kCostTimer, 0);
  std::vector<Json::Value> checks = Calls("ProcessCostInfo::IsExeCostInfoLegal");
  // Exactly one check, since the log holds only this process's lines from its fresh folder.
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]["args"]["processId"].asInt64(), getpid());
  EXPECT_EQ(checks[0]["args"]["window"].asInt64(), static_cast<int64_t>(reinterpret_cast<intptr_t>(frame->m_hWnd)));

  CString title;
  frame->GetWindowText(title);
  // Before any update the title is the one the resources give.
  EXPECT_EQ(std::wstring(title.Str()), L"Tarn Main Frame");
  // The update replaces it with the first string of the product information.
  frame->OnUpdateFrameTitle(TRUE);
  // The product information is reached through its interface; the CComPtr takes its own reference.
  CComPtr<IProductInfoDef> info(dynamic_cast<IProductInfoDef*>(m_env->m_pProductInfo));
  ASSERT_TRUE(info);
  PRODUCT_INFO product;
  ASSERT_TRUE(info->GetProductInfo(product));
  frame->GetWindowText(title);
  EXPECT_EQ(std::wstring(title.Str()), product.strInfo[0]);
}

// dealhost keeps its size in tradeConfig//AppChoiceConfig.ini of the working folder (the test's
// folder while it runs).
class DealHostSize : public ShellFrame {
 protected:
  // The ini path is relative to the working folder, so the case moves into the test folder after
  // saving where it was.
  void SetUp() override {
    ShellFrame::SetUp();
    ASSERT_TRUE(getcwd(m_previousFolder, sizeof(m_previousFolder)));
    ASSERT_EQ(chdir(m_folder.Native().c_str()), 0);
  }
  void TearDown() override {
    // The base TearDown runs first, so the frame is gone before the working folder changes back.
    ShellFrame::TearDown();
    // Empty when SetUp stopped before getcwd filled it; then there is nowhere to return to.
    if (*m_previousFolder) {
      EXPECT_EQ(chdir(m_previousFolder), 0);
    }
  }
  // Writes the section with the size and the DPI it was saved at.
  void Saved(int cx, int cy, int dpi) const {
    m_folder.Put(kFile, "[TradeAppFrameSize]\nTradeAppFrameSizeCx=" + std::to_string(cx) + "\nTradeAppFrameSizeCy=" +
                            std::to_string(cy) + "\nTradeAppFrameSizeDPI=" + std::to_string(dpi) + "\n");
  }
  // Looks for the whole line with its newline, so "TradeAppFrameSizeCx=1" does not match
  // "TradeAppFrameSizeCx=1100".
  bool Has(const std::string& line) const { return m_folder.Read(kFile).find(line + "\n") != std::string::npos; }

  static constexpr char kFile[] = "tradeConfig/AppChoiceConfig.ini";
  // Zeroed so TearDown can tell whether getcwd ran.
  char m_previousFolder[PATH_MAX] = {};
};

// A size saved at another DPI makes a centred window of that size once, is reset to "0" and the
// frame starts maximised.
TEST_F(DealHostSize, SavedAtAnotherDpiItIsCentredOnceThenForgottenAndTheFrameMaximised) {
  Saved(1000, 700, 120);
  // 96 DPI, not the saved 120, and not placed, so the frame shows what it made of the saved size.
  CMainFrame* frame = Open(SHELL_DEALHOST, 96, false);
  ASSERT_TRUE(frame);
  CRect work, window;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  frame->GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(1000, 700));
  // Centred in the work area, with integer halves: a 1920-wide work area gives (1920 - 1000) / 2 =
  // 460.
  EXPECT_EQ(window.TopLeft(), CPoint(work.left + (work.Width() - 1000) / 2, work.top + (work.Height() - 700) / 2));
  EXPECT_TRUE(frame->GetStyle() & WS_MAXIMIZE);
  // The size is forgotten in memory as well as in the file.
  EXPECT_EQ(frame->m_nSavedCx, 0);
  EXPECT_TRUE(Has("TradeAppFrameSizeCx=0"));
  EXPECT_TRUE(Has("TradeAppFrameSizeCy=0"));
}

// A size saved at this DPI gives a sizable frame; sizing writes the size with the DPI,
// maximising writes "0".
TEST_F(DealHostSize, SavedAtThisDpiTheFrameIsSizableAndRemembersItsSize) {
  Saved(1000, 700, 96);
  CMainFrame* frame = Open(SHELL_DEALHOST, 96, false);
  ASSERT_TRUE(frame);
  // At the saved DPI the frame starts at the saved size, not maximised.
  EXPECT_FALSE(frame->GetStyle() & WS_MAXIMIZE);
  EXPECT_EQ(frame->m_nSavedCx, 1000);
  EXPECT_EQ(frame->m_nSavedCy, 700);
  frame->ShowWindow(SW_SHOWNORMAL);
  // The size is written at once, as the checks right after it show.
  frame->MoveWindow(10, 10, 1100, 800);
  EXPECT_TRUE(Has("TradeAppFrameSizeCx=1100"));
  EXPECT_TRUE(Has("TradeAppFrameSizeCy=800"));
  EXPECT_TRUE(Has("TradeAppFrameSizeDPI=96"));
  // Maximising writes the size as 0.
  frame->ShowWindow(SW_MAXIMIZE);
  EXPECT_TRUE(Has("TradeAppFrameSizeCx=0"));
  EXPECT_TRUE(Has("TradeAppFrameSizeCy=0"));
}

}  // namespace
