// The application and thread objects. AfxWinMain (called by main in platform_mfc_main)
// creates the Qt application, then runs InitInstance; FALSE ends the program with the value
// of ExitInstance, TRUE runs the message loop (Run) until WM_QUIT, then ExitInstance.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/win32/handle.h"

typedef UINT (*AFX_THREADPROC)(LPVOID);
#ifndef CREATE_SUSPENDED
#define CREATE_SUSPENDED 0x00000004
#endif
#define THREAD_PRIORITY_NORMAL 0

class CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;
  ~CWinThread() override;

  CWnd* m_pMainWnd = nullptr;
  // A worker's object deletes itself (and closes m_hThread) when the thread ends.
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;  // waitable: signalled when the thread has ended
  DWORD m_nThreadID = 0;

  virtual BOOL InitInstance();
  virtual int Run();
  virtual int ExitInstance();
  // MFC's pre-translation: the target window, its parents, then the main window.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnIdle(LONG count);
  virtual BOOL IsIdleMessage(MSG* msg);
  CWnd* GetMainWnd() { return m_pMainWnd; }
  DWORD ResumeThread();

 protected:
  int m_nExitCode = 0;  // the code of the WM_QUIT that ended Run

 private:
  friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
  struct CStart;
  CStart* m_start = nullptr;
};

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;

  LPCWSTR m_pszAppName = nullptr;
  // The program's file name without its extension, as MFC sets it.
  LPCWSTR m_pszExeName = nullptr;
  // The command line after the program name.
  LPWSTR m_lpCmdLine = nullptr;
  HINSTANCE m_hInstance = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

  int ExitInstance() override;
  HICON LoadIcon(UINT id) const { return LoadIconResource(id); }

 private:
  friend int AfxWinMain(int argc, char** argv);
  std::wstring m_exeName, m_appName, m_cmdLine;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
CWinThread* AfxGetThread();
int AfxWinMain(int argc, char** argv);
// Starts `proc(param)` on a new thread; the thread's object is returned (see m_bAutoDelete).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// The Qt application is created here when none exists yet; later calls do nothing.
void AfxEnsureQtApplication(int argc, char** argv);
