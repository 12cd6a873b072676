// FrameKit (FrameKit.dll): the outside MFC frame library. The shells' child frame, document
// and view build on CWorkspaceFrame, CWorkspaceDoc and CViewManager; the view holds the
// workspace host window (the environment's m_hWorkspaceHostWnd), and the host holds the element
// container in which business modules place their windows. DialogDoModalHelper keeps the MFC
// workspace from taking input while a Qt dialog runs modally.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "OutsideExport.h"
#include "platform/mfc.h"

// The window that holds the business modules' element windows. A message registered with
// RegisterWndMessage is sent on to the windows registered for it when it reaches the
// container (and also handled as usual).
class OUTSIDE_API CElementContainerWnd : public CWnd {
  DECLARE_DYNAMIC(CElementContainerWnd)

 public:
  // The container as a child of `parent` filling its client area.
  BOOL Create(CWnd* parent, UINT id);
  // FALSE for a null window or one that does not exist; a pair registers once.
  BOOL RegisterWndMessage(UINT message, HWND window);
  BOOL UnregisterWndMessage(UINT message, HWND window);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  std::map<UINT, std::vector<HWND>> m_forwards;
};

// The workspace's MDI child frame.
class OUTSIDE_API CWorkspaceFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CWorkspaceFrame)

 public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
};

// The workspace's document.
class OUTSIDE_API CWorkspaceDoc : public CDocument {
  DECLARE_DYNCREATE(CWorkspaceDoc)

 public:
  BOOL OnNewDocument() override;
};

// The workspace's view: it makes the workspace host, which fills it and holds the element
// container, and publishes the host as the environment's m_hWorkspaceHostWnd while it lives.
// It knows the windows that make up the workspace beside it (multi-window windows), and turns
// the broadcast commands posted to it into broadcasts of the Qt layer.
class OUTSIDE_API CViewManager : public CView {
  DECLARE_DYNCREATE(CViewManager)

 public:
  // -1 when the host or the container cannot be made.
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;
  void OnDraw(CDC* dc) override;

  // True only for a window registered with RegisterMultiWindowWnd that still exists.
  BOOL IsMultiWindowWnd(HWND window);
  BOOL RegisterMultiWindowWnd(HWND window);
  BOOL UnregisterMultiWindowWnd(HWND window);

  // Posts the command to this view: when the loop turns, the view broadcasts `id` with the
  // value `param` to the Qt layer's receivers through QLinkCore's broadcastMsg (bound by name
  // from QLinkCore.dll beside FrameKit.dll). FALSE when the view has no window.
  BOOL PostBroadcastCommand(UINT id, LONG param);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  HWND GetWorkspaceHostWnd() const;
  CElementContainerWnd* GetElementContainer() const { return m_pElementContainer; }
  // The view whose workspace host the window is; null for any other window.
  static CViewManager* FromWorkspaceHost(HWND host);

 protected:
  CWnd* m_pWorkspaceHost = nullptr;                     // ends with its window
  CElementContainerWnd* m_pElementContainer = nullptr;  // likewise
  std::set<HWND> m_multiWindows;
};

// While a Qt dialog runs modally, the MFC window that hosts it takes no input. The dialog is
// named by its window handle (win32::WindowHandleOf for a Qt dialog). The window disabled is
// the top-level window-layer window above the dialog: the dialog's own top-level ancestor's
// owner when the dialog is a window of the window layer; for a Qt dialog, the top-level window
// of the first window-layer window among its Qt parents, or of the window its Qt host window
// (a Qt window embedded in a native one, such as a QWinWidget) was placed in; else the
// environment's main frame. A Qt window is never disabled. Enabling gives back only what was
// taken: a window that was already disabled stays so, so nested runs over one window stack.
// The destructor enables.
class OUTSIDE_API DialogDoModalHelper {
 public:
  explicit DialogDoModalHelper(HWND dialog);
  ~DialogDoModalHelper();
  DialogDoModalHelper(const DialogDoModalHelper&) = delete;
  DialogDoModalHelper& operator=(const DialogDoModalHelper&) = delete;

  void disableWorkspaceWnd();
  void enableWorkspaceWnd();
  // The window the helper disables; null when there is none.
  HWND workspaceWnd() const { return m_workspace; }

 private:
  HWND m_workspace = nullptr;
  bool m_disabled = false;
};
