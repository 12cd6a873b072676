// A sample MFC child window that hosts a Qt form through QWinWidget: a label "Enter 文本:" and a
// line edit side by side, filling the window's client area. Nothing in the suite uses it; it
// shows how an MFC window holds Qt widgets.
//
//   CQWnd view;
//   view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, frame, 1);  // the form shows inside
//
// The form lives from the window's creation to its destruction, on the UI thread.
#pragma once

#include "platform/mfc.h"
#include "qshellkit/QShellKitGlobal.h"

class QBaseWidget;

class QSHELLKIT_EXPORT CQWnd : public CWnd {
  DECLARE_DYNAMIC(CQWnd)

 public:
  CQWnd();
  ~CQWnd() override;

  // The form's host widget; null before the window is made and after it has gone.
  QBaseWidget* GetForm() const { return m_pForm; }

  // A client edge, no border, children clipped; a window class that redraws on every size
  // change, takes double clicks, has the arrow cursor and the window colour behind it.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  int OnCreate(LPCREATESTRUCTW cs) override;
  // The form takes the new client size.
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;
  // The form covers the window: painting only validates it.
  void OnPaint() override;
  // MFC's modal state of a window: disabled while a modal dialog of its host runs.
  virtual void BeginModalState();
  virtual void EndModalState();

 private:
  QBaseWidget* m_pForm = nullptr;
};
