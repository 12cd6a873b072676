/*
 * ComputeFrameLayout first fixes the layout rectangle from the window's state (normal, maximised
 * on a known monitor, or maximised without one), then passes it to the bar layout of the shell
 * kind. For a maximised window on a monitor it also answers where the window must move.
 * ComputeFrameMinMax fills WM_GETMINMAXINFO on its own and shares only the monitor type.
 */
#include "FrameLayout.h"

#include <algorithm>

#include "MiscKit.h"

namespace {

// orbapp: bars edge to edge inside a margin of the inner border, the trade bar above the
// bottom bar but never closer than 5 pixels to the bars above it, the tree at the left.
void LayoutBars(const FRAME_LAYOUT_INPUT& in, FRAME_LAYOUT& out) {
  const CRect& r = out.rcLayout;
  const int b = in.nInnerBorder;
  // The inner rectangle uses the layout's size, not its origin; with b = 1 and a 1000×700 layout
  // it is (1,1)-(999,699).
  const CRect inner(b, b, r.Width() - b, r.Height() - b);
  const int capH = QZDPI::Scale(in.nDPI, in.nCaptionHeight);
  const int toolH = in.bCompactMode ? 0 : QZDPI::Scale(in.nDPI, in.nToolHeight);
  const int botH = in.bCompactMode ? 0 : QZDPI::Scale(in.nDPI, in.nBottomHeight);

  out.rcCaption = CRect(inner.left, inner.top, inner.right, inner.top + capH);
  const int capBottom = inner.top + capH;
  // With a tool bar it starts one pixel below the caption; without one it is an empty rectangle at
  // the caption's bottom.
  out.rcTool = toolH > 0 ? CRect(inner.left, capBottom + 1, inner.right, capBottom + 1 + toolH)
                         : CRect(inner.left, capBottom, inner.left, capBottom);
  const int contentTop = toolH > 0 ? out.rcTool.bottom : capBottom;

  // With inner 1..699 and botH 42, botTop = 699 - 1 - 42 = 656, and the bottom bar spans 656 to
  // 699.
  const int botTop = inner.bottom - inner.top - botH;
  out.rcBottom = CRect(inner.left, botTop, inner.right, inner.bottom);

  int tradeTop = botTop;
  if (in.nTradeHeight != 0) {
    // The trade bar takes its scaled height above the bottom bar, but its top never rises above
    // contentTop + 5: with botTop 656 and height 250 it starts at 406 unless contentTop + 5 is
    // larger.
    tradeTop = std::max(botTop - QZDPI::Scale(in.nDPI, in.nTradeHeight), contentTop + 5);
    out.rcTrade = CRect(inner.left, tradeTop, inner.right + 1, botTop);
  } else {
    // A zero trade height leaves an empty rectangle at the bottom bar's top, so the MDI client
    // reaches down to it.
    out.rcTrade = CRect(inner.left, tradeTop, inner.left, tradeTop);
  }

  // The MDI client and the tree share the rows from one pixel below the content top down to the
  // trade bar; the unscaled tree width splits them.
  out.rcMDIClient = CRect(inner.left + in.nTreeWidth, contentTop + 1, inner.right + 1, tradeTop);
  // For a version number of 99 or less, a screen-wide or primary-maximised frame narrows the MDI
  // client by 3 pixels.
  if (out.bSpecial && in.nOSVersion <= 99) out.rcMDIClient.right -= 3;
  out.rcTree = CRect(inner.left, contentTop + 1, inner.left + in.nTreeWidth, tradeTop);
}

// dealhost: caption at the top, bottom bar at the bottom, the MDI client between them less
// the trade height; no margin.
void RecalLayoutClient(const FRAME_LAYOUT_INPUT& in, FRAME_LAYOUT& out) {
  const int W = out.rcLayout.Width();
  const int H = out.rcLayout.Height();
  const int toolH = in.bCompactMode ? 0 : QZDPI::Scale(in.nDPI, in.nToolHeight);
  const int botH = in.bCompactMode ? 0 : QZDPI::Scale(in.nDPI, in.nBottomHeight);
  const int capH = QZDPI::Scale(in.nDPI, in.nCaptionHeight);
  const int tradeH = QZDPI::Scale(in.nDPI, in.nTradeHeight);

  out.rcCaption = CRect(0, 0, W, capH);
  out.rcTool = CRect(0, capH, W, capH + toolH);
  const int botTop = H - botH;
  out.rcBottom = CRect(0, botTop, W, H);
  // Clamped at 0, so a window shorter than its bars gives an empty MDI client instead of a
  // negative height.
  const int clientH = std::max(0, H - tradeH - capH - botH - toolH);
  out.rcMDIClient = CRect(0, capH + toolH, W, capH + toolH + clientH);
  if (out.bSpecial && in.nOSVersion <= 99) out.rcMDIClient.right -= 3;
  // The trade area fills from the client's bottom to the bottom bar's top, and is empty rather
  // than inverted when they overlap.
  out.rcTrade = CRect(0, out.rcMDIClient.bottom, W, std::max(out.rcMDIClient.bottom, botTop));
}

}  // namespace

CRect FrameClientFromWindow(const RECT& window, int side, int top) {
  return CRect(window.left + side, window.top + top, window.right - side, window.bottom - side);
}

FRAME_LAYOUT ComputeFrameLayout(const FRAME_LAYOUT_INPUT& in) {
  FRAME_LAYOUT out;
  const int w = in.rcWindow.Width();
  const int h = in.rcWindow.Height();
  if (!in.bMaximized) {
    // A normal window loses both side borders in width and the top and bottom borders in height:
    // 1200×800 with side 3 and top 1 gives 1194×796.
    out.rcLayout = CRect(0, 0, w - 2 * in.nSideBorder, h - in.nTopBorder - in.nSideBorder);
    out.bSpecial = out.rcLayout.Width() >= in.nScreenWidth;
  } else if (in.bHasMonitor) {
    const CRect& work = in.monitor.rcWork;
    out.rcLayout = CRect(0, 0, work.Width(), work.Height());
    out.bMoveWindow = true;
    // The window's border is pushed outside the work area on every side, the top by the top border
    // and the others by the side border.
    out.rcMoveWindow = CRect(work.left - in.nSideBorder, work.top - in.nTopBorder, work.right + in.nSideBorder,
                             work.bottom + in.nSideBorder);
    // A full-height work area (no task bar at the top or bottom) on the primary monitor keeps
    // a strip free at the bottom of the screen.
    if (in.monitor.bPrimary && work.Height() == in.monitor.rcMonitor.Height()) {
      // The strip is the sum of the side and top borders, scaled to the DPI, taken off both the
      // layout and the move rectangle.
      const int strip = QZDPI::Scale(in.nDPI, in.nSideBorder + in.nTopBorder);
      out.rcLayout.bottom -= strip;
      out.rcMoveWindow.bottom -= strip;
    }
    out.bSpecial = in.monitor.bPrimary;
  } else {
    // Maximised without a known monitor: the window's own size, never special.
    out.rcLayout = CRect(0, 0, w, h);
    out.bSpecial = false;
  }
  if (in.kind == SHELL_ORBAPP) LayoutBars(in, out);
  else RecalLayoutClient(in, out);
  return out;
}

void ComputeFrameMinMax(SHELL_KIND kind, const FRAME_MONITOR* monitor, const FRAME_METRICS& m, int dpi,
                        MINMAXINFO& info) {
  if (monitor) {
    const CRect& work = monitor->rcWork;
    const CRect& mon = monitor->rcMonitor;
    // The maximised position is the work area's offset inside its monitor, moved out by two frame
    // widths and back in by one border.
    info.ptMaxPosition.x = work.left - mon.left - 2 * m.cxFrame + m.cxBorder;
    info.ptMaxPosition.y = work.top - mon.top - 2 * m.cyFrame + m.cyBorder;
    // A work area shorter than its monitor sets only the maximised height; otherwise a narrower
    // one sets only the width, the primary monitor taking the maximised metric.
    if (work.bottom < mon.bottom || work.top > mon.top)
      info.ptMaxSize.y = monitor->bPrimary ? m.cyMaximized : m.cyScreen;
    else if (work.left > mon.left || work.right < mon.right)
      info.ptMaxSize.x = monitor->bPrimary ? m.cxMaximized : m.cxScreen;
  }
  if (kind == SHELL_ORBAPP) {
    // orbapp's minimum of 800×600 is scaled to the DPI; dealhost's 760×400 stays in raw pixels.
    info.ptMinTrackSize.x = QZDPI::Scale(dpi, 800);
    info.ptMinTrackSize.y = QZDPI::Scale(dpi, 600);
  } else {
    info.ptMinTrackSize.x = 760;
    info.ptMinTrackSize.y = 400;
  }
}
