/*
 * PreSubclassWindow adds SS_NOTIFY so that clicks arrive. OnPaint fills the face colour and draws
 * the window text in blue with an underlined copy of the control's font. OnSetCursor shows the
 * hand. OnLButtonDown opens m_strURL through the shell only when IsWebAddress accepts it, and then
 * notifies the parent.
 */
#include "urldialog/CHyperLnk.h"

#include <cwctype>

namespace {

// "http://..." or "https://...", the scheme in any letter case.
bool IsWebAddress(const std::wstring& url) {
  const size_t end = url.find(L"://");
  if (end == std::wstring::npos) return false;
  std::wstring scheme = url.substr(0, end);
  for (wchar_t& c : scheme) c = static_cast<wchar_t>(std::towlower(c));
  return scheme == L"http" || scheme == L"https";
}

}  // namespace

void CHyperLnk::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  ModifyStyle(0, SS_NOTIFY);  // a static gets mouse clicks only with it
}

void CHyperLnk::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  int saved = dc.SaveDC();
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 255));
  LOGFONTW logFont{};
  HFONT own = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  // A control with no font of its own draws in the default GUI font.
  if (!own || !GetObjectW(own, sizeof(logFont), &logFont))
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
  logFont.lfUnderline = TRUE;
  CFont underlined;
  underlined.CreateFontIndirect(&logFont);
  dc.SelectObject(&underlined);
  CString text;
  GetWindowText(text);
  dc.DrawText(text, &client, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  dc.RestoreDC(saved);  // before the font goes with `underlined`
}

BOOL CHyperLnk::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return TRUE;
}

void CHyperLnk::OnLButtonDown(UINT flags, CPoint point) {
  CStatic::OnLButtonDown(flags, point);
  if (!IsWebAddress(m_strURL.Str())) return;
  ShellExecuteW(nullptr, L"open", m_strURL, nullptr, nullptr, SW_SHOWNORMAL);
  if (m_nNotifyMsg != 0) ::PostMessageW(::GetParent(m_hWnd), m_nNotifyMsg, 0, 0);
}
