/*
 * Sets up the corner tip. OnInitDialog rounds the window, places it bottom right, sizes the OK
 * button to its face, gives each label its resource text and starts a one-second timer. Each tick
 * lowers the countdown in the count label until the dialog cancels itself.
 */
#include "CTipDlg.h"

#include "resource.h"

CTipDlg::CTipDlg() : CDialog(IDD_TIP_DIALOG) {}

void CTipDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDOK, m_btnOk);
  DDX_Control(dx, IDCANCEL, m_btnClose);
  DDX_Control(dx, IDC_TIP_TITLE, m_lblTitle);
  DDX_Control(dx, IDC_TIP_MESSAGE, m_lblMessage);
  DDX_Control(dx, IDC_TIP_CAPTION, m_lblCaption);
  DDX_Control(dx, IDC_TIP_COUNT, m_lblCount);
}

BOOL CTipDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect window;
  GetWindowRect(&window);
  // The region is one pixel larger on each axis because CreateRoundRectRgn leaves out the right
  // and bottom edges.
  SetWindowRgn(CreateRoundRectRgn(0, 0, window.Width() + 1, window.Height() + 1, 2, 2), TRUE);

  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Two pixels in from the work area's right and bottom edges, so the task bar does not cover it.
  MoveWindow(work.right - window.Width() - 2, work.bottom - window.Height() - 2, window.Width(), window.Height());

  // The OK button takes the size of its face plus a border, keeping its right edge and middle.
  HBITMAP okFace = LoadBitmapResource(IDB_TIP_OK);
  if (okFace) {
    BITMAP info{};
    GetObjectW(okFace, sizeof(info), &info);
    CRect button;
    m_btnOk.GetWindowRect(&button);
    ScreenToClient(&button);
    const int middle = (button.top + button.bottom) / 2;
    const int width = info.bmWidth + 2, height = info.bmHeight + 2;
    // For a 60 by 24 face the button becomes 62 by 26, its right edge unchanged and its top at the
    // old middle minus 13.
    m_btnOk.MoveWindow(button.right - width, middle - height / 2, width, height);
  }
  m_btnOk.SetFaceBitmap(okFace);
  m_btnOk.m_crBackground = kBackground;
  m_btnClose.SetFaceBitmap(LoadBitmapResource(IDB_TIP_CLOSE));
  m_btnClose.m_crBackground = kBackground;

  for (CLabel* label : {&m_lblTitle, &m_lblMessage, &m_lblCaption, &m_lblCount}) {
    CString text;
    label->GetWindowText(text);
    // CLabel paints its own text, not the window text, so the text from the dialog resource is
    // copied in.
    label->SetText(text.GetString());
    label->m_crText = 0;
    label->m_crBackground = kBackground;
  }
  m_lblCount.m_crText = kCountColor;

  m_nCountdown = 10;
  SetTimer(kCountdownTimer, 1000);
  return TRUE;
}

BOOL CTipDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDOK) {
    OnOK();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CTipDlg::OnTimer(UINT_PTR id) {
  if (id != kCountdownTimer) return;
  --m_nCountdown;
  m_lblCount.SetText(win32::FormatW(L"%2d", m_nCountdown));
  // Starting from 10, ticks show 9 down to 0, and the tick that shows 0 cancels the dialog.
  if (m_nCountdown < 1) OnCancel();
}

void CTipDlg::OnDestroy() {
  KillTimer(kCountdownTimer);
  CDialog::OnDestroy();
}

BOOL CTipDlg::OnEraseBkgnd(CDC*) { return TRUE; }

// Every point counts as caption, so the borderless tip can be dragged from anywhere.
LRESULT CTipDlg::OnNcHitTest(CPoint) { return HTCAPTION; }

void CTipDlg::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  if (r.IsRectEmpty()) return;
  dc.FillSolidRect(&r, kBackground);
  CPen pen(PS_SOLID, 1, kBorder);
  CGdiObject* old = dc.SelectObject(&pen);
  // A border whose corners are cut by two pixels.
  const POINT outline[] = {{r.left + 2, r.top},         {r.right - 3, r.top},        {r.right - 1, r.top + 2},
                           {r.right - 1, r.bottom - 3}, {r.right - 3, r.bottom - 1}, {r.left + 2, r.bottom - 1},
                           {r.left, r.bottom - 3},      {r.left, r.top + 2},         {r.left + 2, r.top}};
  dc.Polyline(outline, 9);
  dc.SelectObject(old);
}
