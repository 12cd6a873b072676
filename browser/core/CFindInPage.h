// Find in the page of a popup that shows a PDF: the find dialog of one client handler, owned
// by a hidden window of the thread that made the handler, and the keyboard hook that gives the
// dialog Enter and Escape. The dialog searches the popup whose host window it was shown for;
// it closes by its own Cancel, by Escape, or by the cancel a later Ctrl+F posts to the dialog
// shown last in the process.
//
// The hidden window and the dialog find this object through their user data; both go with it,
// so no notification reaches a freed object. Engine's UI thread only.
#pragma once

#include <functional>
#include <string>

#include "IEngineBrowserClient.h"
#include "KWBrowserCoreExport.h"
#include "platform/win32/find_dialog.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

class KWBROWSERCORE_API CFindInPage {
 public:
  // `findTarget` names the live popup whose host window is given, or none.
  explicit CFindInPage(std::function<CEngineBrowserRef(HWND)> findTarget);
  ~CFindInPage();
  CFindInPage(const CFindInPage&) = delete;
  CFindInPage& operator=(const CFindInPage&) = delete;

  // Shows the dialog beside `target` (a popup's host window): 20 pixels right of its left
  // edge and a quarter of its height down; the same dialog is shown again and moved.
  void ShowFindDialog(HWND target);
  // Carries out the dialog's request on the target popup.
  void OnFindReplace();

  HWND Dialog() const { return m_hFindDialog; }
  HWND HiddenWindow() const { return m_hHiddenWnd; }
  HWND Target() const { return m_hFindTarget; }
  // The find dialog of the process shown last, or null.
  static HWND CurrentFindDialog();

 private:
  HWND CreateHiddenHostWindow();
  void PlaceFindDialog(const RECT& target);
  static void SetUserDataPtr(HWND hwnd, void* pointer);
  static LRESULT CALLBACK FindDialogHookProc(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK FindDialogSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  std::function<CEngineBrowserRef(HWND)> m_findTarget;
  HWND m_hFindDialog = nullptr;
  HWND m_hHiddenWnd = nullptr;
  HWND m_hFindTarget = nullptr;
  UINT m_uFindMsg = 0;
  WNDPROC m_pfnFindDlgProc = nullptr;
  FINDREPLACEW m_findReplace{};
  wchar_t m_szFindWhat[80] = {};
  std::wstring m_strLastFind;
  bool m_bFindNext = false;
  bool m_bLastMatchCase = false;
};
