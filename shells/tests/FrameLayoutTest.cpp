// Where the main frame puts its bars: the layout function on the cases that matter, for both
// programs, and the sizes the frame gives WM_GETMINMAXINFO.
#include <gtest/gtest.h>

#include <ostream>

#include "FrameLayout.h"

// Rectangles print as their four edges in failure messages (found by argument lookup).
static std::ostream& operator<<(std::ostream& out, const CRect& r) {
  // Without this, EXPECT_EQ on rectangles would print their bytes instead of their edges.
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// A plain window at (100, 50) on a 1920-wide screen at the given DPI; orbapp gets a trade bar of
// 250 and dealhost none, so each case changes only the fields it tests.
FRAME_LAYOUT_INPUT Window(SHELL_KIND kind, int width, int height, int dpi = 96) {
  FRAME_LAYOUT_INPUT in;
  in.kind = kind;
  in.rcWindow = CRect(100, 50, 100 + width, 50 + height);
  in.nScreenWidth = 1920;
  in.nDPI = dpi;
  in.nTradeHeight = kind == SHELL_ORBAPP ? 250 : 0;
  return in;
}

// Adds a 1080-high monitor to an 800 x 600 window, with the primary at x 0 and another monitor at
// x 1920; the expected layouts follow the work area given here, not the window's size.
FRAME_LAYOUT_INPUT Maximised(SHELL_KIND kind, const CRect& work, bool primary, int dpi = 96) {
  FRAME_LAYOUT_INPUT in = Window(kind, 800, 600, dpi);
  in.bMaximized = true;
  in.bHasMonitor = true;
  in.monitor.rcMonitor = CRect(primary ? 0 : 1920, 0, primary ? 1920 : 3840, 1080);
  in.monitor.rcWork = work;
  in.monitor.bPrimary = primary;
  return in;
}

struct LayoutCase {
  const char* name;
  FRAME_LAYOUT_INPUT in;
  CRect layout, caption, tool, bottom, trade, tree, mdi;
  bool special;
};

TEST(FrameLayout, BarsAndClientAreWhereTheFrameMustPutThem) {
  // Each variant changes one input of a 1000 x 700 window (tool height, compact mode, DPI, tree
  // width, OS version) or widens it to 1926, beyond the screen's 1920.
  FRAME_LAYOUT_INPUT compact = Window(SHELL_ORBAPP, 1000, 700);
  compact.nToolHeight = 30;
  compact.bCompactMode = true;
  FRAME_LAYOUT_INPUT withTool = Window(SHELL_ORBAPP, 1000, 700);
  withTool.nToolHeight = 30;
  FRAME_LAYOUT_INPUT tradeAt120 = Window(SHELL_ORBAPP, 1000, 700, 120);
  tradeAt120.nTradeHeight = 120;
  FRAME_LAYOUT_INPUT tree = Window(SHELL_ORBAPP, 1000, 700, 120);
  tree.nTreeWidth = 100;
  FRAME_LAYOUT_INPUT screenWide = Window(SHELL_ORBAPP, 1926, 700);
  FRAME_LAYOUT_INPUT screenWideOld = screenWide;
  screenWideOld.nOSVersion = 99;
  FRAME_LAYOUT_INPUT dealTrade = Window(SHELL_DEALHOST, 1000, 700, 120);
  dealTrade.nTradeHeight = 120;
  FRAME_LAYOUT_INPUT dealCompact = Window(SHELL_DEALHOST, 1000, 700);
  dealCompact.bCompactMode = true;
  FRAME_LAYOUT_INPUT dealOld = Window(SHELL_DEALHOST, 1926, 700);
  dealOld.nOSVersion = 99;
  FRAME_LAYOUT_INPUT noMonitor = Window(SHELL_ORBAPP, 1000, 700);
  noMonitor.bMaximized = true;

  // clang-format off
  const LayoutCase cases[] = {
      {"orbapp 1000 x 700", Window(SHELL_ORBAPP, 1000, 700), {0, 0, 994, 696}, {1, 1, 993, 23}, {1, 23, 1, 23},
       {1, 652, 993, 695}, {1, 402, 994, 652}, {1, 24, 1, 402}, {1, 24, 994, 402}, false},
      {"orbapp with a tool bar", withTool, {0, 0, 994, 696}, {1, 1, 993, 23}, {1, 24, 993, 54},
       {1, 652, 993, 695}, {1, 402, 994, 652}, {1, 55, 1, 402}, {1, 55, 994, 402}, false},
      {"orbapp compact: no tool or bottom height", compact, {0, 0, 994, 696}, {1, 1, 993, 23}, {1, 23, 1, 23},
       {1, 694, 993, 695}, {1, 444, 994, 694}, {1, 24, 1, 444}, {1, 24, 994, 444}, false},
      {"orbapp tiny: trade top 5 below the caption", Window(SHELL_ORBAPP, 200, 100), {0, 0, 194, 96},
       {1, 1, 193, 23}, {1, 23, 1, 23}, {1, 52, 193, 95}, {1, 28, 194, 52}, {1, 24, 1, 28}, {1, 24, 194, 28}, false},
      {"orbapp trade 120 at 120 DPI", tradeAt120, {0, 0, 994, 696}, {1, 1, 993, 29}, {1, 29, 1, 29},
       {1, 641, 993, 695}, {1, 491, 994, 641}, {1, 30, 1, 491}, {1, 30, 994, 491}, false},
      {"orbapp tree width as stored", tree, {0, 0, 994, 696}, {1, 1, 993, 29}, {1, 29, 1, 29},
       {1, 641, 993, 695}, {1, 328, 994, 641}, {1, 30, 101, 328}, {101, 30, 994, 328}, false},
      {"orbapp as wide as the screen, OS 100", screenWide, {0, 0, 1920, 696}, {1, 1, 1919, 23}, {1, 23, 1, 23},
       {1, 652, 1919, 695}, {1, 402, 1920, 652}, {1, 24, 1, 402}, {1, 24, 1920, 402}, true},
      {"orbapp as wide as the screen, OS 99", screenWideOld, {0, 0, 1920, 696}, {1, 1, 1919, 23}, {1, 23, 1, 23},
       {1, 652, 1919, 695}, {1, 402, 1920, 652}, {1, 24, 1, 402}, {1, 24, 1917, 402}, true},
      {"orbapp maximised, task bar at the bottom", Maximised(SHELL_ORBAPP, {0, 0, 1920, 1040}, true),
       {0, 0, 1920, 1040}, {1, 1, 1919, 23}, {1, 23, 1, 23}, {1, 996, 1919, 1039}, {1, 746, 1920, 996},
       {1, 24, 1, 746}, {1, 24, 1920, 746}, true},
      {"orbapp maximised on a full-height primary", Maximised(SHELL_ORBAPP, {0, 0, 1920, 1080}, true),
       {0, 0, 1920, 1076}, {1, 1, 1919, 23}, {1, 23, 1, 23}, {1, 1032, 1919, 1075}, {1, 782, 1920, 1032},
       {1, 24, 1, 782}, {1, 24, 1920, 782}, true},
      {"orbapp maximised on another monitor", Maximised(SHELL_ORBAPP, {1920, 0, 3840, 1080}, false),
       {0, 0, 1920, 1080}, {1, 1, 1919, 23}, {1, 23, 1, 23}, {1, 1036, 1919, 1079}, {1, 786, 1920, 1036},
       {1, 24, 1, 786}, {1, 24, 1920, 786}, false},
      {"orbapp maximised without a monitor", noMonitor, {0, 0, 1000, 700}, {1, 1, 999, 23}, {1, 23, 1, 23},
       {1, 656, 999, 699}, {1, 406, 1000, 656}, {1, 24, 1, 406}, {1, 24, 1000, 406}, false},
      {"dealhost 1000 x 700", Window(SHELL_DEALHOST, 1000, 700), {0, 0, 994, 696}, {0, 0, 994, 22},
       {0, 22, 994, 22}, {0, 654, 994, 696}, {0, 654, 994, 654}, {0, 0, 0, 0}, {0, 22, 994, 654}, false},
      {"dealhost trade 120 at 120 DPI: only the client moves", dealTrade, {0, 0, 994, 696}, {0, 0, 994, 28},
       {0, 28, 994, 28}, {0, 643, 994, 696}, {0, 493, 994, 643}, {0, 0, 0, 0}, {0, 28, 994, 493}, false},
      {"dealhost compact", dealCompact, {0, 0, 994, 696}, {0, 0, 994, 22}, {0, 22, 994, 22},
       {0, 696, 994, 696}, {0, 696, 994, 696}, {0, 0, 0, 0}, {0, 22, 994, 696}, false},
      {"dealhost as wide as the screen, OS 99", dealOld, {0, 0, 1920, 696}, {0, 0, 1920, 22}, {0, 22, 1920, 22},
       {0, 654, 1920, 696}, {0, 654, 1920, 654}, {0, 0, 0, 0}, {0, 22, 1917, 654}, true},
  };
  // clang-format on
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // For orbapp at 1000 x 700 the client is 994 x 696. The caption spans rows 1 to 23 and the MDI
    // client starts at 24. The bottom bar takes 43 rows (652 to 695) and the trade bar its 250
    // rows above that (402 to 652). At 120 DPI the caption grows to 28 rows, the bottom bar to 54
    // and a trade height of 120 to 150, while a tree width of 100 stays 100.
    FRAME_LAYOUT out = ComputeFrameLayout(c.in);
    // When the frame is maximised the layout takes the work area: 1920 x 1040 above a task bar,
    // 1076 of a full-height primary (a strip of 4 kept free), and the whole 1080 on another
    // monitor. With no monitor known it keeps the window's full 1000 x 700.
    EXPECT_EQ(out.rcLayout, c.layout);
    EXPECT_EQ(out.rcCaption, c.caption);
    EXPECT_EQ(out.rcTool, c.tool);
    EXPECT_EQ(out.rcBottom, c.bottom);
    // In a 200 x 100 window the trade bar still starts 5 rows below the caption, at 28, and
    // shrinks to 24 rows so that the bottom bar keeps its 43.
    EXPECT_EQ(out.rcTrade, c.trade);
    EXPECT_EQ(out.rcTree, c.tree);
    // At 1926 wide the layout is cut to the screen's 1920 and bSpecial is set; with OS version 99
    // the MDI client also ends 3 pixels short, at 1917. dealhost has no edge and no tree: its
    // caption starts at 0, and a trade height of 0 leaves an empty bar at 654.
    EXPECT_EQ(out.rcMDIClient, c.mdi);
    EXPECT_EQ(out.bSpecial, c.special);
  }
}

TEST(FrameLayout, AMaximisedFrameMovesItsBorderOutsideTheWorkAreaAndKeepsTheStripByDpi) {
  struct {
    const char* name;
    FRAME_LAYOUT_INPUT in;
    CRect window;
    int layoutHeight;
  } cases[] = {
      {"task bar", Maximised(SHELL_ORBAPP, {0, 0, 1920, 1040}, true), {-3, -1, 1923, 1043}, 1040},
      {"full height, 96 DPI", Maximised(SHELL_ORBAPP, {0, 0, 1920, 1080}, true), {-3, -1, 1923, 1079}, 1076},
      {"full height, 144 DPI", Maximised(SHELL_DEALHOST, {0, 0, 1920, 1080}, true, 144), {-3, -1, 1923, 1077}, 1074},
      {"another monitor", Maximised(SHELL_ORBAPP, {1920, 0, 3840, 1080}, false), {1917, -1, 3843, 1083}, 1080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FRAME_LAYOUT out = ComputeFrameLayout(c.in);
    // A maximised frame is moved so that 3 pixels of border lie left, right and below the work
    // area and 1 above it: a work area of 1920 x 1040 gives (-3, -1, 1923, 1043). On a full-height
    // primary the bottom stops short by the strip, 4 at 96 DPI (1079) and 6 at 144 (1077),
    // matching layout heights of 1076 and 1074.
    EXPECT_TRUE(out.bMoveWindow);
    EXPECT_EQ(out.rcMoveWindow, c.window);
    EXPECT_EQ(out.rcLayout.Height(), c.layoutHeight);
  }
  // A window that is not maximised is left where it is.
  EXPECT_FALSE(ComputeFrameLayout(Window(SHELL_ORBAPP, 1000, 700)).bMoveWindow);
  // The client of a window loses 3 on the left, right and bottom and 1 at the top: 1000 x 700
  // becomes 994 x 696, the layout size of the window cases.
  EXPECT_EQ(FrameClientFromWindow(CRect(100, 50, 1100, 750), 3, 1), CRect(103, 51, 1097, 747));
}

TEST(FrameLayout, MinimumTrackingSizeAndMaximisedSizesFollowTheProgramAndTheMonitor) {
  FRAME_METRICS metrics;
  metrics.cxFrame = metrics.cyFrame = 4;
  metrics.cxBorder = metrics.cyBorder = 1;
  metrics.cxMaximized = 1928, metrics.cyMaximized = 1048;
  metrics.cxScreen = 1920, metrics.cyScreen = 1080;
  auto run = [&](SHELL_KIND kind, const FRAME_MONITOR* monitor, int dpi) {
    MINMAXINFO info{};
    // The preset sizes show which of the two the function leaves alone.
    info.ptMaxSize = {111, 222};
    ComputeFrameMinMax(kind, monitor, metrics, dpi, info);
    return info;
  };
  MINMAXINFO orb144 = run(SHELL_ORBAPP, nullptr, 144);
  // orbapp's minimum width grows with DPI: 800 at 96, 1200 at 144.
  EXPECT_EQ(orb144.ptMinTrackSize.x, 1200);
  EXPECT_EQ(orb144.ptMinTrackSize.y, 900);
  MINMAXINFO deal144 = run(SHELL_DEALHOST, nullptr, 144);
  EXPECT_EQ(deal144.ptMinTrackSize.x, 760);
  EXPECT_EQ(deal144.ptMinTrackSize.y, 400);
  EXPECT_EQ(run(SHELL_ORBAPP, nullptr, 96).ptMinTrackSize.x, 800);

  FRAME_MONITOR bottomBar{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
  MINMAXINFO info = run(SHELL_ORBAPP, &bottomBar, 96);
  // With frames of 4 and borders of 1, the maximised position is -7 on both axes from the work
  // area's corner.
  EXPECT_EQ(info.ptMaxPosition.x, -7);
  EXPECT_EQ(info.ptMaxPosition.y, -7);
  EXPECT_EQ(info.ptMaxSize.y, 1048);  // shorter: the primary's maximised height
  EXPECT_EQ(info.ptMaxSize.x, 111);   // the width stays

  FRAME_MONITOR leftBar{{1920, 0, 3840, 1080}, {1980, 0, 3840, 1080}, false};
  info = run(SHELL_DEALHOST, &leftBar, 96);
  // This work area starts 60 to the right of the monitor's edge, and the position follows it.
  EXPECT_EQ(info.ptMaxPosition.x, 60 - 7);
  EXPECT_EQ(info.ptMaxSize.x, 1920);  // narrower on another monitor: the screen's width
  EXPECT_EQ(info.ptMaxSize.y, 222);

  FRAME_MONITOR whole{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true};
  info = run(SHELL_ORBAPP, &whole, 96);
  EXPECT_EQ(info.ptMaxSize.x, 111);
  EXPECT_EQ(info.ptMaxSize.y, 222);
}

}  // namespace
