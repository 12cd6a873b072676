// Keeping the MFC workspace from taking input while a Qt dialog runs modally.
#include <QWidget>

#include "EnvKit.h"
#include "FrameKit.h"
#include "outside/recorder/CallRecord.h"
#include "platform/win32/ui/qt_bridge.h"

namespace {

HWND TopLevelOf(HWND window) {
  while (window && (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = ::GetParent(window);
  return window;
}

HWND MainFrame() {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  HWND frame = env ? env->m_hMainFrameWnd : nullptr;
  return frame && ::IsWindow(frame) ? frame : nullptr;
}

// The window-layer window above a window-layer dialog: its top level's owner.
HWND HostOfLayerWindow(HWND dialog) {
  HWND top = TopLevelOf(dialog);
  HWND owner = top ? ::GetWindow(top, GW_OWNER) : nullptr;
  return owner ? TopLevelOf(owner) : nullptr;
}

HWND FindWorkspace(HWND dialog) {
  if (!dialog) return MainFrame();
  // The handle a Qt dialog gives is its native window id; a window of the window layer is
  // also a Qt widget, found by the same id.
  if (QWidget* widget = QWidget::find(static_cast<WId>(reinterpret_cast<uintptr_t>(dialog)))) {
    if (HWND layer = win32::HandleFromWidget(widget)) {
      HWND host = HostOfLayerWindow(layer);
      return host ? host : MainFrame();
    }
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
      if (HWND layer = win32::HandleFromWidget(parent)) return TopLevelOf(layer);
    return MainFrame();
  }
  if (::IsWindow(dialog)) {
    HWND host = HostOfLayerWindow(dialog);
    return host ? host : MainFrame();
  }
  return MainFrame();
}

}  // namespace

DialogDoModalHelper::DialogDoModalHelper(HWND dialog) : m_workspace(FindWorkspace(dialog)) {}

DialogDoModalHelper::~DialogDoModalHelper() { enableWorkspaceWnd(); }

void DialogDoModalHelper::disableWorkspaceWnd() {
  if (m_disabled || !m_workspace || !::IsWindow(m_workspace) || !::IsWindowEnabled(m_workspace)) return;
  ::EnableWindow(m_workspace, FALSE);
  m_disabled = true;
  outside::CCallRecord("FrameKit", "DialogDoModalHelper::disableWorkspaceWnd")
      .Arg("window", static_cast<int64_t>(reinterpret_cast<intptr_t>(m_workspace)))
      .Write();
}

void DialogDoModalHelper::enableWorkspaceWnd() {
  if (!m_disabled) return;
  m_disabled = false;
  if (::IsWindow(m_workspace)) ::EnableWindow(m_workspace, TRUE);
}
