#include "qshellkit/CQWnd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/QBaseWidget.h"

IMPLEMENT_DYNAMIC(CQWnd, CWnd)

namespace {

const wchar_t kClassName[] = L"QtHostWnd";

bool RegisterHostClass() {
  static const bool s_registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    return ::RegisterClassExW(&wc) != 0;
  }();
  return s_registered;
}

}  // namespace

CQWnd::CQWnd() = default;

CQWnd::~CQWnd() { delete m_pForm; }

BOOL CQWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  cs.style |= WS_CLIPCHILDREN;
  if (RegisterHostClass()) cs.lpszClass = kClassName;
  return TRUE;
}

int CQWnd::OnCreate(LPCREATESTRUCTW cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_pForm = new QBaseWidget(m_hWnd);
  // The window layer keeps a QWinWidget a window of its own that only records its native
  // parent (so that a modal dialog disabling the parent never disables the dialogs that belong
  // to it); a form that must show inside the window becomes a Qt child of the window's widget.
  if (QWidget* host = win32::WidgetFromHandle(m_hWnd)) m_pForm->setParent(host);
  auto* layout = new QHBoxLayout(m_pForm);
  layout->addWidget(new QLabel(QStringLiteral("Enter 文本:"), m_pForm));
  layout->addWidget(new QLineEdit(m_pForm));
  m_pForm->move(0, 0);
  m_pForm->show();
  return 0;
}

void CQWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_pForm) m_pForm->resize(cx, cy);
}

void CQWnd::OnDestroy() {
  delete m_pForm;
  m_pForm = nullptr;
  CWnd::OnDestroy();
}

void CQWnd::OnPaint() { CPaintDC validate(this); }

void CQWnd::BeginModalState() { EnableWindow(FALSE); }

void CQWnd::EndModalState() { EnableWindow(TRUE); }
