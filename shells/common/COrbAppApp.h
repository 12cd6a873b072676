// The application class of both client shells. It owns what happens between the start of
// the process and the first message of the main loop (InitInstance, a road of numbered steps
// that ends in one of three outcomes) and the orderly exit (ExitInstance). The kind given at
// construction chooses orbapp's or dealhost's road.
//
// Outcomes of InitInstance:
//   FALSE                        the start ends; ExitInstance runs at once
//   TRUE with the main frame     the message loop runs until the frame closes
//   TRUE without a main window   the installation was handed to the updater, or the
//                                system-library check failed; the loop ends at once
#pragma once

#include <string>

#include "AppConfig.h"
#include "CRecvMsgDlg.h"
#include "ShellKind.h"
#include "platform/mfc.h"

class CKWBrowserLoader;
class CMainFrame;
class CNotifyLoader;

// The handle of ClientInstanceMutex (null until the single-instance step); closed, never
// released, by the exit or by the crash reporter's handler.
extern HANDLE g_hInstanceMutex;
// Closes that handle once (the exit).
void CloseInstanceMutex();
// For the crash handler, which may take no lock: the hold on the mutex's name is read once
// the mutex is made, and dropped, async-signal-safely, by the handler (the handle stays; the
// process ends right after). A new instance can then start while the report is written.
void PrepareInstanceMutexForCrash();
void DropInstanceMutexHold();

class COrbAppApp : public CWinApp {
 public:
  explicit COrbAppApp(SHELL_KIND kind);
  // Writes "~COrbAppApp"; the loggers are still there (they go after the application).
  ~COrbAppApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  LRESULT ProcessWndProcException(CException* e, const MSG* msg) override;
  // The command map: ID_APP_ABOUT, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_PRINT_SETUP.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  // orbapp's operation after the framework's: runs the Qt layer's loop through MiscKit's
  // bridge. Nothing calls it: the message loop stays the framework's.
  virtual int RunQtApp(void* app);

  void OnAppAbout();

  // The splash (orbapp): made, shown and painted at step 19; m_hReadyDlg is its window while
  // it lives. PumpReadyDlg gives it its turn between the steps that follow (its queued
  // messages, its due repaints); EndReadyDlg asks it to close (a posted WM_CLOSE).
  BOOL ShowReadyDlg();
  void PumpReadyDlg();
  void EndReadyDlg();

  SHELL_KIND GetKind() const { return m_kind; }
  bool IsOrbApp() const { return m_kind == SHELL_ORBAPP; }

  Gdiplus::GdiplusStartupInput m_gdiplusStartupInput;
  ULONG_PTR m_gdiplusToken = 0;
  HINSTANCE m_hBrowserInstance = nullptr;
  HWND m_hReadyDlg = nullptr;  // orbapp
  CRecvMsgDlg m_recvMsgDlg;    // orbapp
  CKWBrowserLoader* m_pBrowserLoader = nullptr;

 private:
  // The steps of InitInstance, in their order.
  void MakeDpiAware();                                  // 1
  void EnterProgramFolder();                            // 2
  void OpenLogsAndConfiguration();                      // 3
  bool TakeInstanceMutex();                             // 4, 5
  bool IsUpdaterReplacingFiles();                       // 6
  void CreateActivationWindow();                        // 7
  void StartUpdaterBeside();                            // 10
  void StartFramework();                                // 11
  bool StartBrowserEngine();                            // 12
  bool StartOle();                                      // 13
  bool StartLauncherProgress(CNotifyLoader& progress);  // 14
  void StartGdiplus();                                  // 15
  void LoadProfile();                                   // 17
  void CheckWriteRight();                               // 18
  bool StartQtOrSkin();                                 // 19
  bool StartEnvironment(bool qtAllowed);                // 20
  bool CheckSystemLibraries();                          // 21
  bool CreateDocTemplate();                             // 22
  CMainFrame* CreateMainFrame();                        // 23
  bool InitFrameEnvironment(CMainFrame* frame);         // 24
  void ShowMainFrame(CMainFrame* frame);                // 27
  void WriteStartRecords();                             // 28
  void StartTradeProcess();                             // 29
  // Steps 5 and 6 when their mutex cannot be made: the log line and the user's box.
  void ReportMissingLock(const wchar_t* step, const wchar_t* text, DWORD error);
  // Parts of step 28.
  void RecordChannel();
  void RecordNetAdapters();
  void WriteSystemLine();

  SHELL_KIND m_kind;
  CAppConfig m_appConfig;
  std::wstring m_strObjectName;
  // The name of ClientInstanceMutex and of the activation window: the object name, or a
  // name after the program folder when there is none.
  std::wstring m_strInstanceName;
  bool m_bHasWriteRight = true;
};
