// The update window: the one window of the updater. Its start-up decides whether and how
// the updater runs (shown for the user, or silent beside a running client), it starts the
// update worker and the remote-switch refresh, shows the worker's progress, watches the
// client, and decides at the end whether the client is started.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "CColorBtn.h"
#include "CLabel.h"
#include "COpFile.h"
#include "CRemoteControlRefresh.h"
#include "CTipDlg.h"
#include "CUpdateWork.h"
#include "include/WindowMessages.h"
#include "platform/mfc.h"

// Messages of the update window besides those the worker sends (UpdateMessages.h).
constexpr UINT WM_UPDATE_KILLCLIENT = 2030;
constexpr UINT WM_UPDATE_ACTIVATE = 9999;  // posted by a second updater of the same folder
// WM_CLIENT_DOWNFINISH (include/WindowMessages.h) goes to the client's main window when a new
// version has been downloaded.

// The window runs the update on its worker through the engine it derives from (CUpdateWork:
// the pass, permission, lists, packages), which also holds the installation folder, the
// client's ids, the engine object and the flags the two threads share. The run's messages
// reach this window, whose handle COpFile::Init gets.
class CUpdateDlg : public CDialog, public CUpdateWork {
 public:
  // The installation folder is the updater's own, the command line the program's.
  CUpdateDlg();
  // For a window run inside another program (tests): the folder and command line given.
  CUpdateDlg(const std::wstring& installDir, const std::wstring& commandLine);
  ~CUpdateDlg() override;

  // Timers of the window.
  static constexpr UINT_PTR kClientWatchTimer = 2024;
  static constexpr UINT_PTR kFinishTimer = 2025;
  static constexpr UINT_PTR kDownFinishRetryTimer = 2033;

  // --- start-up ---
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  std::wstring BuildUpdaterInstanceMutexName() const;
  std::wstring BuildUpdatingMutexName() const;
  bool GetMsgWndByCmdLine();
  void GetClientExe();
  void ProcessUpdateFlag();
  bool ReplaceMySelfByCmdLine();
  bool RunUpdateApp(const std::wstring& path, bool autoMode);

  // --- window ---
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  std::wstring SetStatusText(const std::wstring& text);
  void RestoreWindow();
  // From the worker too: the box is then shown on the window's thread.
  void ShowMissingFilesDialog() override;
  void OnSkipUpdate();

  // --- client processes ---
  bool IsMainClientAlive() const;
  void KillClientProc();
  bool RunClientApp();
  void PostMsgDownFinishFlag() override;

  // --- update run (worker thread) ---
  static UINT WorkThreadFunc(LPVOID param);
  bool DoWork() { return CUpdateWork::DoWork(); }

  // What tests read of the window.
  const CLabel& StatusLabel() const { return m_lblStatus; }
  const CLabel& PercentLabel() const { return m_lblPercent; }
  const CColorBtn& SkipButton() const { return m_btnSkip; }
  const std::wstring& InstallDir() const { return m_strDir; }
  bool IsBusy() const { return m_bBusy; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  LRESULT OnNcHitTest(CPoint point) override;
  HCURSOR OnQueryDragIcon() override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  BOOL OnQueryEndSession() override;

 private:
  void EndStartUp();
  bool AdoptClientFolder(const std::wstring& clientPath);
  void ApplyTextColor();
  void StartSilentMode();
  void OnSkipButtonMessage(WPARAM show);
  void OnForceRestart(LPARAM force);
  void OnUpdateDone(WPARAM result);
  bool CheckFileExists(const std::wstring& path);
  void GiveControlBackground(CWnd& control, CDC& memory, bool isButton);
  // The window's and the controls' rectangles when the controls last got their backgrounds.
  std::wstring LayoutKey() const;
  void JoinThreads();

  HICON m_hIcon = nullptr;
  CBitmap m_bmpSplash;
  CBitmap m_bmpMinimize;
  HANDLE m_hInstanceMutex = nullptr;
  CRect m_rcSaved;  // the normal rectangle while the window is hidden (m_bHidden then set)
  CLabel m_lblPercent;
  CLabel m_lblStatus;
  CColorBtn m_btnSkip;
  CColorBtn m_btnMinimize;
  CTipDlg m_dlgTip;
  // The starting client's process, held from start-up on: its end is seen even when the
  // system has given its id to another process meanwhile.
  HANDLE m_hClientProcess = nullptr;
  std::wstring m_strClientExeName;
  std::atomic<bool> m_bSkipPressed{false};
  std::atomic<bool> m_bBusy{false};
  std::wstring m_strParentExeName;
  int m_nDpi = 96;

  std::wstring m_strCmdLine;
  std::wstring m_strBackgroundLayout;
  // The starting client's process may be ended only when its image is the installation's
  // quotes or trade client.
  bool m_bClientTrusted = false;
  std::thread m_worker;
  std::unique_ptr<CRemoteControlRefresh> m_remoteRefresh;
};
