// The application and thread objects. AfxWinMain (called by main in platform_mfc_main)
// creates the Qt application (with Qt::AA_ShareOpenGLContexts, which the browser engine
// needs), then runs InitInstance; FALSE ends the program with the value
// of ExitInstance, TRUE runs the message loop (Run) until WM_QUIT, then ExitInstance. Run
// ends at once when there is no main window; the end of the main window's window ends the
// loop, and m_pMainWnd never outlives the window or object it names. Whenever the loop has
// taken its messages, OnIdle runs (the frames bring their titles and layouts up to date).
#pragma once

#include <vector>

#include "platform/mfc/wnd.h"
#include "platform/win32/handle.h"

class CDocTemplate;
class CException;

typedef UINT (*AFX_THREADPROC)(LPVOID);
#ifndef CREATE_SUSPENDED
#define CREATE_SUSPENDED 0x00000004
#endif
#define THREAD_PRIORITY_NORMAL 0

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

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
  // Called with 0, 1, 2, ... while it answers TRUE, once the queue is empty after a message
  // that IsIdleMessage counts; 0 brings the main window's frames up to date.
  virtual BOOL OnIdle(LONG count);
  virtual BOOL IsIdleMessage(MSG* msg);
  // A framework exception that a window procedure threw: WM_CREATE fails (-1), a paint is
  // validated, anything else is reported in a message box; the answer goes back to the
  // window layer and the exception is deleted after.
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);
  DWORD ResumeThread();

 protected:
  int m_nExitCode = 0;  // the code of the WM_QUIT that ended Run

 private:
  friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
  friend void AfxForgetMainWindow(CWnd*, BOOL);
  friend bool AfxNoteThreadMessage(MSG*);
  void RunIdle();
  struct CStart;
  CStart* m_start = nullptr;
  bool m_running = false;      // inside Run's loop
  bool m_idlePending = false;  // a message came since the last idle time
  bool m_idleScheduled = false;
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  // Deletes the document templates.
  ~CWinApp() override;

  LPCWSTR m_pszAppName = nullptr;
  // The program's file name without its extension, as MFC sets it.
  LPCWSTR m_pszExeName = nullptr;
  // The command line after the program name.
  LPWSTR m_lpCmdLine = nullptr;
  HINSTANCE m_hInstance = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCWSTR m_pszRegistryKey = nullptr;

  BOOL InitInstance() override;
  int Run() override;
  int ExitInstance() override;
  HICON LoadIcon(UINT id) const { return LoadIconResource(id); }

  // Settings go to the user's configuration, never the registry: these only note the key.
  void SetRegistryKey(LPCWSTR key);
  void LoadStdProfileSettings(UINT maxRecentFiles = 4);

  // The application owns its templates.
  void AddDocTemplate(CDocTemplate* docTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& position) const;
  BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);
  // The framework's handlers of ID_FILE_NEW (a new document of the first template),
  // ID_FILE_OPEN and ID_FILE_PRINT_SETUP (no file or printer dialog here: as if cancelled).
  void OnFileNew();
  void OnFileOpen();
  void OnFilePrintSetup();

 private:
  friend int AfxWinMain(int argc, char** argv);
  std::wstring m_exeName, m_appName, m_cmdLine, m_registryKey;
  std::vector<CDocTemplate*> m_templates;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
CWinThread* AfxGetThread();
// No main window points at `wnd` any more; when its window ended (`windowEnded`) while its
// thread ran its loop, the loop ends as on Windows (WM_QUIT).
void AfxForgetMainWindow(CWnd* wnd, BOOL windowEnded);
// OLE and control containers need nothing here: AfxOleInit answers TRUE.
BOOL AfxOleInit();
class COccManager;
void AfxEnableControlContainer(COccManager* manager = nullptr);
int AfxWinMain(int argc, char** argv);
// Starts `proc(param)` on a new thread; the thread's object is returned (see m_bAutoDelete).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// The Qt application is created here when none exists yet (with Qt::AA_ShareOpenGLContexts
// set before, as the browser engine needs); later calls do nothing.
void AfxEnsureQtApplication(int argc, char** argv);
// Ends the Qt application, once the program's own end has run. Its end runs what Qt modules
// asked to run then: the browser engine's orderly shut-down among them, which writes what the
// engine keeps (its cookies) before the process goes.
void AfxEndQtApplication();
