/*
 * Makes the frame's bars. MakeBar finds the kBarKinds row for a kind, builds the matching
 * CEnvBarWnd subclass (caption, tool or bottom bar, or the plain base for the other kinds),
 * creates it as a hidden popup and adds its handle to s_bars. Each bar fills its client with its
 * colour, draws its owner-drawn buttons through the ButtonFill and DrawButtonFace hooks, and
 * records size, move, DPI, close and application messages. PostNcDestroy takes the handle out of
 * s_bars and deletes the object, whether DestroyBars or another DestroyWindow ended the bar.
 * ShowStatusText reaches the bottom bar through s_bottomBar, and s_bars and s_bottomBar are plain
 * globals with no lock.
 */
#include "outside/envkit/EnvBars.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "EnvKit.h"
#include "MiscKit.h"
#include "WindowMessages.h"
#include "outside/envkit/EnvActions.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "platform/mfc.h"

namespace envkit {
namespace {

// Message parameters and handles become integers for the call records.
int64_t Number(WPARAM value) { return static_cast<int64_t>(value); }
int64_t Number(LPARAM value) { return static_cast<int64_t>(value); }
int64_t HandleNumber(HWND window) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(window)); }

// The mouse message's flag for a held left button.
constexpr WPARAM kLeftButtonHeld = 0x0001;

// kind is the number MakeBar is asked for; a kind with no row, such as 4 or 6, makes no bar. A
// null colorKey keeps the row's colour without asking the palette.
struct CBarKind {
  int kind;
  const wchar_t* className;
  const wchar_t* title;
  const wchar_t* colorKey;  // in the quotes palette
  COLORREF color;           // the skin's default
};
// clang-format off
const CBarKind kBarKinds[] = {
    {1, L"EnvKitCaptionBar", L"CaptionBar", L"Bar.Caption", RGB(18, 20, 24)},
    {2, L"EnvKitToolBar",    L"ToolBar",    L"Bar.Tool",    RGB(35, 38, 43)},
    {3, L"EnvKitBottomBar",  L"",           L"Bar.Bottom",  RGB(18, 20, 24)},
    {5, L"EnvKitTradeBar",   L"TradeBar",   nullptr,        RGB(0x30, 0x3A, 0x30)},
    {7, L"EnvKitTreeBar",    L"TreeBar",    nullptr,        RGB(0x2A, 0x2A, 0x3A)},
};
// clang-format on

std::vector<HWND> s_bars;    // the UI thread's bars
// Set by CBottomBar::OnCreate and cleared by that bar's PostNcDestroy or by DestroyBars; when
// several bottom bars exist it names the newest.
HWND s_bottomBar = nullptr;  // the bottom bar that shows the status line

// A colour of the quotes palette, or the skin's default.
COLORREF PaletteColor(const wchar_t* key, COLORREF fallback) {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  // The cast gives null when the palette member is not a CQZPalette, and the default is used then.
  auto* palette = env ? dynamic_cast<CQZPalette*>(env->m_pQuotePalette) : nullptr;
  return palette ? palette->GetColor(key, fallback) : fallback;
}

bool RegisterBarClasses() {
  // Runs once per process: if one class fails, false is kept, and the classes registered before it
  // stay registered.
  static const bool s_registered = [] {
    for (const CBarKind& kind : kBarKinds) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = ::DefWindowProcW;
      wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
      wc.lpszClassName = kind.className;
      if (!::RegisterClassExW(&wc)) return false;
    }
    return true;
  }();
  return s_registered;
}

// A bar: a window of one colour that notes the messages a frame sends or posts it: sizes,
// moves, DPI changes, closing and the application's own messages (painting, mouse and
// non-client traffic are left out). Its buttons are owner-drawn "Button" children.
class CEnvBarWnd : public CWnd {
 public:
  explicit CEnvBarWnd(const CBarKind& kind)
      : m_kind(kind.kind), m_color(kind.colorKey ? PaletteColor(kind.colorKey, kind.color) : kind.color) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recorded before processing, and every message still goes on to CWnd::WindowProc.
    if (message == WM_SIZE || message == WM_MOVE || message == WM_DPICHANGED || message == WM_CLOSE ||
        message >= WM_USER)
      outside::CCallRecord("EnvKit", "BarMessage")
          .Arg("kind", m_kind)
          .Arg("message", message)
          .Arg("wParam", Number(wParam))
          .Arg("lParam", Number(lParam))
          .Write();
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // Nothing is erased, because OnPaint fills the whole client with m_color.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_color);
    Paint(dc, client);
  }
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) override {
    if (!item) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect area(item->rcItem);
    const bool pressed = item->itemState & ODS_SELECTED;
    // A pressed button takes the pressed colour, and the close button its own red. A released one
    // uses ButtonFill, which is the bar's colour unless a subclass overrides it.
    COLORREF fill = pressed ? PaletteColor(L"Bar.ButtonPressed", RGB(60, 64, 72)) : ButtonFill(id);
    if (pressed && id == ENVKIT_BUTTON_CLOSE) fill = PaletteColor(L"Bar.CloseHot", RGB(227, 31, 39));
    dc->FillSolidRect(&area, fill);
    const COLORREF text = (item->itemState & ODS_DISABLED) ? PaletteColor(L"Bar.TextDisabled", RGB(100, 104, 110))
                                                           : PaletteColor(L"Bar.Text", RGB(220, 222, 226));
    DrawButtonFace(*dc, id, area, text);
  }
  void PostNcDestroy() override {
    // The handle saved by MakeBar is the one removed. After delete this, no pointer to the bar may
    // be used once its window has ended.
    s_bars.erase(std::remove(s_bars.begin(), s_bars.end(), m_hWndBeforeEnd), s_bars.end());
    if (s_bottomBar == m_hWndBeforeEnd) s_bottomBar = nullptr;
    delete this;
  }

  // Set by MakeBar just after creation, and it stays null for a bar made any other way.
  HWND m_hWndBeforeEnd = nullptr;

 protected:
  // Hooks for the subclasses; the base bar draws no text and no button faces.
  virtual void Paint(CDC&, const CRect&) {}
  virtual COLORREF ButtonFill(int) const { return m_color; }
  virtual void DrawButtonFace(CDC&, int, const CRect&, COLORREF) {}

  // The frame that took the bar.
  HWND Frame() const { return ::GetParent(m_hWnd); }
  // A size at 96 DPI on the bar's screen.
  int Scale(int value) const { return QZDPI::Scale(QZDPI::GetDPIofMonitorFromWindow(m_hWnd), value); }
  // Made at zero size for the subclass's OnSize to place. BS_OWNERDRAW sends WM_DRAWITEM to the
  // bar's OnDrawItem, and id is the control id its WM_COMMAND carries.
  HWND AddButton(int id, const wchar_t* title) {
    return ::CreateWindowExW(0, L"Button", title, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  // The bars' text: 12 pixels at 96 DPI, in the skin's face.
  void SelectBarFont(CDC& dc, CFont& font) {
    LOGFONTW face{};
    // A negative height asks for that character height rather than cell height, scaled to the
    // bar's monitor.
    face.lfHeight = -Scale(12);
    face.lfWeight = FW_NORMAL;
    // face is zeroed, so copying at most LF_FACESIZE - 1 characters keeps the name terminated.
    std::wcsncpy(face.lfFaceName, L"Microsoft YaHei", LF_FACESIZE - 1);
    font.CreateFontIndirect(&face);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
  }
  void Note(const char* call, const char* what) const {
    outside::CCallRecord("EnvKit", call).Arg("command", what).Arg("frame", HandleNumber(Frame())).Write();
  }

  int m_kind;
  COLORREF m_color;
};

// The caption bar: the frame's title and its three buttons; it moves the frame it belongs to.
class CCaptionBar : public CEnvBarWnd {
 public:
  using CEnvBarWnd::CEnvBarWnd;

  int OnCreate(LPCREATESTRUCTW cs) override {
    if (CEnvBarWnd::OnCreate(cs) == -1) return -1;
    AddButton(ENVKIT_BUTTON_MINIMIZE, L"最小化");
    AddButton(ENVKIT_BUTTON_MAXIMIZE, L"最大化");
    AddButton(ENVKIT_BUTTON_CLOSE, L"关闭");
    SetTimer(kFollowTimer, 300);  // the frame's title and state change without telling the bar
    return 0;
  }
  void OnSize(UINT type, int cx, int cy) override {
    CEnvBarWnd::OnSize(type, cx, cy);
    // The buttons are placed first, then the title and maximise state are read again.
    PlaceButtons();
    Follow();
  }
  void OnTimer(UINT_PTR id) override {
    if (id == kFollowTimer) Follow();
    else CEnvBarWnd::OnTimer(id);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Only clicks are handled here; other notifications go to the base.
    if (HIWORD(wParam) != BN_CLICKED) return CEnvBarWnd::OnCommand(wParam, lParam);
    HWND frame = Frame();
    switch (LOWORD(wParam)) {
      case ENVKIT_BUTTON_MINIMIZE: Command(frame, SC_MINIMIZE, "minimize"); return TRUE;
      case ENVKIT_BUTTON_MAXIMIZE:
        if (::IsZoomed(frame)) Command(frame, SC_RESTORE, "restore");
        else Command(frame, SC_MAXIMIZE, "maximize");
        return TRUE;
      case ENVKIT_BUTTON_CLOSE: Command(frame, SC_CLOSE, "close"); return TRUE;
      default: return CEnvBarWnd::OnCommand(wParam, lParam);
    }
  }
  // Pressing the bar starts moving the frame: by as much as the pointer moves while the button
  // is held. A maximised or minimised frame stays where it is.
  void OnLButtonDown(UINT flags, CPoint point) override {
    HWND frame = Frame();
    // A drag starts only when the frame's rectangle was read, and that rectangle is the base every
    // move is measured from.
    m_dragging = frame && !::IsZoomed(frame) && !::IsIconic(frame) && ::GetWindowRect(frame, &m_frameAtPress);
    m_pressed = point;
    ::ClientToScreen(m_hWnd, &m_pressed);
    CEnvBarWnd::OnLButtonDown(flags, point);
  }
  void OnMouseMove(UINT flags, CPoint point) override {
    // Example: with the frame at (100, 50) and the press at screen (300, 60), moving to (340, 70)
    // puts the frame at (140, 60).
    if (m_dragging && (flags & kLeftButtonHeld)) {
      ::ClientToScreen(m_hWnd, &point);
      ::SetWindowPos(Frame(), nullptr, m_frameAtPress.left + point.x - m_pressed.x,
                     m_frameAtPress.top + point.y - m_pressed.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CEnvBarWnd::OnMouseMove(flags, point);
  }
  void OnLButtonUp(UINT flags, CPoint point) override {
    m_dragging = false;
    CEnvBarWnd::OnLButtonUp(flags, point);
  }
  void OnLButtonDblClk(UINT flags, CPoint point) override {
    // A double click ends any drag and toggles between maximised and restored.
    m_dragging = false;
    HWND frame = Frame();
    if (::IsZoomed(frame)) Command(frame, SC_RESTORE, "restore");
    else Command(frame, SC_MAXIMIZE, "maximize");
    CEnvBarWnd::OnLButtonDblClk(flags, point);
  }

 protected:
  void Paint(CDC& dc, const CRect& client) override {
    CFont font;
    // SaveDC and RestoreDC put the old font back before the local CFont is destroyed at the end of
    // the scope.
    const int saved = dc.SaveDC();
    SelectBarFont(dc, font);
    dc.SetTextColor(PaletteColor(L"Bar.Text", RGB(220, 222, 226)));
    // The right edge leaves room for the three buttons plus a margin, so the title ends with an
    // ellipsis before them.
    CRect text(client.left + Scale(10), client.top, client.right - 3 * Scale(kButtonWidth) - Scale(10), client.bottom);
    dc.DrawText(CString(m_title.c_str()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.RestoreDC(saved);
  }
  void DrawButtonFace(CDC& dc, int id, const CRect& area, COLORREF color) override {
    CPen pen(PS_SOLID, std::max(1, Scale(1)), color);
    const int saved = dc.SaveDC();
    dc.SelectObject(&pen);
    // r is half the glyph's width, so each glyph is 2r across, centred in the button.
    const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2, r = Scale(5);
    switch (id) {
      case ENVKIT_BUTTON_MINIMIZE:
        dc.MoveTo(cx - r, cy);
        dc.LineTo(cx + r, cy);
        break;
      case ENVKIT_BUTTON_MAXIMIZE:
        if (m_zoomed) {  // two windows, one behind the other
          Square(dc, cx - r, cy - r + Scale(2), 2 * r - Scale(2));
          dc.MoveTo(cx - r + Scale(2), cy - r + Scale(2));
          dc.LineTo(cx - r + Scale(2), cy - r);
          dc.LineTo(cx + r, cy - r);
          dc.LineTo(cx + r, cy + r - Scale(2));
          dc.LineTo(cx + r - Scale(2), cy + r - Scale(2));
        } else {
          Square(dc, cx - r, cy - r, 2 * r);
        }
        break;
      case ENVKIT_BUTTON_CLOSE:
        dc.MoveTo(cx - r, cy - r);
        // LineTo leaves out its end point, so +1 carries the diagonals to the corners.
        dc.LineTo(cx + r + 1, cy + r + 1);
        dc.MoveTo(cx + r, cy - r);
        dc.LineTo(cx - r - 1, cy + r + 1);
        break;
      default: break;
    }
    dc.RestoreDC(saved);
  }

 private:
  static constexpr UINT_PTR kFollowTimer = 1;
  static constexpr int kButtonWidth = 34;

  static void Square(CDC& dc, int x, int y, int size) {
    dc.MoveTo(x, y);
    dc.LineTo(x + size, y);
    dc.LineTo(x + size, y + size);
    dc.LineTo(x, y + size);
    dc.LineTo(x, y);
  }
  void PlaceButtons() {
    CRect client;
    GetClientRect(&client);
    const int width = Scale(kButtonWidth);
    int right = client.right;
    // Laid out from the right edge. Example: with a width of 600 and Scale(34) = 34, close takes
    // 566 to 600, maximise 532 to 566, minimise 498 to 532.
    for (int id : {ENVKIT_BUTTON_CLOSE, ENVKIT_BUTTON_MAXIMIZE, ENVKIT_BUTTON_MINIMIZE}) {
      ::MoveWindow(::GetDlgItem(m_hWnd, id), right - width, 0, width, client.Height(), TRUE);
      right -= width;
    }
  }
  // The frame's title on the bar, and the maximise button's face and name by its state.
  void Follow() {
    HWND frame = Frame();
    wchar_t title[256] = {};
    // At most 255 characters of the frame's title are read.
    if (frame) ::GetWindowTextW(frame, title, 256);
    const bool zoomed = frame && ::IsZoomed(frame);
    // The bar repaints only when the title or the maximise state has changed since the last check.
    if (title != m_title) {
      m_title = title;
      Invalidate(FALSE);
    }
    // DrawButtonFace reads m_zoomed, so the button is invalidated to redraw its glyph along with
    // its new name.
    if (zoomed != m_zoomed) {
      m_zoomed = zoomed;
      HWND button = ::GetDlgItem(m_hWnd, ENVKIT_BUTTON_MAXIMIZE);
      ::SetWindowTextW(button, zoomed ? L"还原" : L"最大化");
      ::InvalidateRect(button, nullptr, FALSE);
    }
  }
  void Command(HWND frame, UINT command, const char* name) {
    Note("CaptionBar::Command", name);
    // Posted: closing ends the frame and this bar with it, which must not happen under this call.
    ::PostMessageW(frame, WM_SYSCOMMAND, command, 0);
  }

  std::wstring m_title;
  bool m_zoomed = false;
  bool m_dragging = false;
  POINT m_pressed{};
  RECT m_frameAtPress{};
};

// The tool bar: "首页" and "股票PK". It gives the frame its height when it is made.
class CToolBar : public CEnvBarWnd {
 public:
  using CEnvBarWnd::CEnvBarWnd;

  int OnCreate(LPCREATESTRUCTW cs) override {
    if (CEnvBarWnd::OnCreate(cs) == -1) return -1;
    // The home button's enabled state is fixed from the settings at creation.
    const CSettings settings = ReadSettings();
    AddButton(ENVKIT_BUTTON_HOME, L"首页");
    AddButton(ENVKIT_BUTTON_STOCK_PK, L"股票PK");
    // Without a home page there is nothing to open: the button says so by being disabled.
    ::EnableWindow(::GetDlgItem(m_hWnd, ENVKIT_BUTTON_HOME), settings.homePage.empty() ? FALSE : TRUE);
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    // The height is posted to the main frame only when it is positive, so the frame handles it
    // after the bar's creation.
    if (env && env->m_hMainFrameWnd && settings.toolHeight > 0)
      ::PostMessageW(env->m_hMainFrameWnd, WM_FRAME_TOOL_HEIGHT, 0, settings.toolHeight);
    return 0;
  }
  void OnSize(UINT type, int cx, int cy) override {
    CEnvBarWnd::OnSize(type, cx, cy);
    // The margin is capped at a quarter of the height. Example: cy = 30 and Scale(3) = 3 give a
    // margin of 3, buttons 24 high, at x 8 and 88 when 76 wide.
    const int width = Scale(76), gap = Scale(4), margin = std::min(Scale(3), cy / 4);
    int left = Scale(8);
    for (int id : {ENVKIT_BUTTON_HOME, ENVKIT_BUTTON_STOCK_PK}) {
      ::MoveWindow(::GetDlgItem(m_hWnd, id), left, margin, width, std::max(0, cy - 2 * margin), TRUE);
      left += width + gap;
    }
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) != BN_CLICKED) return CEnvBarWnd::OnCommand(wParam, lParam);
    // Settings are read on each click, so the current home page and stock are used.
    const CSettings settings = ReadSettings();
    switch (LOWORD(wParam)) {
      case ENVKIT_BUTTON_HOME:
        Note("ToolBar::Command", "home");
        OpenHomePage(Frame(), settings.homePage);
        return TRUE;
      case ENVKIT_BUTTON_STOCK_PK:
        Note("ToolBar::Command", "stockpk");
        OpenStockPk(Frame(), settings.pkStock);
        return TRUE;
      default: return CEnvBarWnd::OnCommand(wParam, lParam);
    }
  }

 protected:
  COLORREF ButtonFill(int) const override { return PaletteColor(L"Bar.Button", RGB(45, 48, 55)); }
  void DrawButtonFace(CDC& dc, int id, const CRect& area, COLORREF color) override {
    CFont font;
    const int saved = dc.SaveDC();
    SelectBarFont(dc, font);
    dc.SetTextColor(color);
    wchar_t title[64] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, id), title, 64);
    CRect text(area);
    dc.DrawText(CString(title), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.RestoreDC(saved);
  }
};

// The bottom bar: the status line (its window text) at the left, the local time at the right.
class CBottomBar : public CEnvBarWnd {
 public:
  using CEnvBarWnd::CEnvBarWnd;

  int OnCreate(LPCREATESTRUCTW cs) override {
    if (CEnvBarWnd::OnCreate(cs) == -1) return -1;
    s_bottomBar = m_hWnd;
    // A bottom bar made after SetStatusText starts with the environment's stored status.
    if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) ::SetWindowTextW(m_hWnd, env->GetStatusText().c_str());
    // A repaint every second keeps the clock current.
    SetTimer(kClockTimer, 1000);
    return 0;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CEnvBarWnd::WindowProc(message, wParam, lParam);
    // The repaint is requested after the base has stored the new text, so Paint reads it.
    if (message == WM_SETTEXT) Invalidate(FALSE);
    return result;
  }
  void OnTimer(UINT_PTR id) override {
    if (id == kClockTimer) Invalidate(FALSE);
    else CEnvBarWnd::OnTimer(id);
  }

 protected:
  void Paint(CDC& dc, const CRect& client) override {
    CFont font;
    const int saved = dc.SaveDC();
    SelectBarFont(dc, font);
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    wchar_t clock[32];
    std::swprintf(clock, 32, L"%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond);
    CRect time(client.left, client.top, client.right - Scale(12), client.bottom);
    dc.SetTextColor(PaletteColor(L"Bar.Text", RGB(220, 222, 226)));
    dc.DrawText(CString(clock), &time, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // The status line ends 24 scaled pixels left of the clock. Example: with a right edge of 800,
    // no scaling and a clock 120 wide, the line ends at 788 - 120 - 24 = 644.
    const int clockWidth = dc.GetTextExtent(CString(clock)).cx;
    wchar_t status[512] = {};
    ::GetWindowTextW(m_hWnd, status, 512);
    CRect line(client.left + Scale(12), client.top, time.right - clockWidth - Scale(24), client.bottom);
    dc.SetTextColor(PaletteColor(L"Bar.Notice", RGB(255, 102, 0)));
    dc.DrawText(CString(status), &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.RestoreDC(saved);
  }

 private:
  // This equals the caption bar's timer id, which does not clash because timer ids are per window.
  static constexpr UINT_PTR kClockTimer = 1;
};

}  // namespace

CWnd* MakeBar(int kind) {
  const CBarKind* found = nullptr;
  for (const CBarKind& candidate : kBarKinds)
    if (candidate.kind == kind) found = &candidate;
  if (!found || !RegisterBarClasses()) return nullptr;
  // Kinds 5 and 7 get the plain base bar, which has no buttons.
  CEnvBarWnd* bar = kind == 1   ? new CCaptionBar(*found)
                    : kind == 2 ? new CToolBar(*found)
                    : kind == 3 ? new CBottomBar(*found)
                                : new CEnvBarWnd(*found);
  // A popup with no parent or owner and no WS_VISIBLE, so Frame() finds no window until the bar is
  // given a parent.
  if (!bar->CreateEx(0, found->className, found->title, WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 30, nullptr, nullptr)) {
    delete bar;
    LogLine(std::wstring(L"cannot make the bar ") + found->className);
    return nullptr;
  }
  bar->m_hWndBeforeEnd = bar->m_hWnd;
  s_bars.push_back(bar->m_hWnd);
  return bar;
}

void DestroyBars() {
  // The loop runs over a copy because each DestroyWindow runs PostNcDestroy, which erases the bar
  // from s_bars.
  std::vector<HWND> bars = s_bars;
  for (HWND bar : bars)
    if (IsWindow(bar)) DestroyWindow(bar);
  // Also drops the handles of bars whose windows had already gone.
  s_bars.clear();
  s_bottomBar = nullptr;
}

void ShowStatusText(const std::wstring& text) {
  // The bottom bar's WM_SETTEXT handling repaints it with the new text.
  if (s_bottomBar && ::IsWindow(s_bottomBar)) ::SetWindowTextW(s_bottomBar, text.c_str());
}

}  // namespace envkit
