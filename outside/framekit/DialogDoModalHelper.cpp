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

// A window of the window layer (the MFC side), not a Qt window's handle.
bool IsLayerWindow(HWND window) {
  QWidget* widget = window ? win32::WidgetFromHandle(window) : nullptr;
  return widget && win32::HandleFromWidget(widget) == window;
}

// The top-level window-layer window holding `window`; null when that is no layer window.
HWND LayerTopLevel(HWND window) {
  HWND top = TopLevelOf(window);
  return IsLayerWindow(top) ? top : nullptr;
}

// From a Qt dialog up its parents: a layer window among them, or the native window that a Qt
// window on the way was placed in (its handle records that parent, see win32::WindowHandleOf).
HWND HostOfQtWindow(QWidget* dialog) {
  for (QWidget* parent = dialog; parent; parent = parent->parentWidget()) {
    if (HWND layer = win32::HandleFromWidget(parent)) {
      if (HWND host = LayerTopLevel(layer)) return host;
    } else if (parent->isWindow()) {
      if (HWND host = LayerTopLevel(::GetParent(win32::WindowHandleOf(parent)))) return host;
    }
  }
  return nullptr;
}

HWND FindWorkspace(HWND dialog) {
  HWND host = nullptr;
  QWidget* widget = dialog ? win32::WidgetFromHandle(dialog) : nullptr;
  if (widget && !win32::HandleFromWidget(widget)) host = HostOfQtWindow(widget);
  else if (dialog && ::IsWindow(dialog)) host = HostOfLayerWindow(dialog);
  return host && IsLayerWindow(host) ? host : MainFrame();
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
