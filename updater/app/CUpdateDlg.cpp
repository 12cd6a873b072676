// Start-up of the update window: in a fixed order, whether this process may run at all
// (stop marker, single instance, self-replacement, configuration) and how it runs.
#include "CUpdateDlg.h"

#include "CMutexHelper.h"
#include "ClientProcess.h"
#include "FileSystemUtil.h"
#include "InstallConfig.h"
#include "LogFile.h"
#include "PathUtil.h"
#include "SplashBitmap.h"
#include "StateFiles.h"
#include "SystemDpi.h"
#include "UpdaterCommandLine.h"
#include "resource.h"

namespace {

constexpr char kTagInit[] = "CUpdateDlg::OnInitDialog";

std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

// Whether `path` is the quotes or the trade client of the installation in its own folder.
bool IsInstallationClient(const std::wstring& path) {
  const std::wstring name = GetFileNameOfPath(path);
  const std::wstring config = GetDirOfPath(path) + L"\\config\\liveupdatecfg.ini";
  for (const wchar_t* key : {L"BIN_FILE", L"TRADE_BIN_FILE"}) {
    std::wstring value = ReadLiveUpdateCfgValue(config, key);
    if (!value.empty() && _wcsicmp(value.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

CUpdateDlg::CUpdateDlg()
    : CUpdateDlg(GetModuleDir(), AfxGetApp() && AfxGetApp()->m_lpCmdLine ? AfxGetApp()->m_lpCmdLine : L"") {}

CUpdateDlg::CUpdateDlg(const std::wstring& installDir, const std::wstring& commandLine)
    : CDialog(IDD_UPDATE_DIALOG), m_strCmdLine(commandLine) {
  m_strDir = installDir;
}

CUpdateDlg::~CUpdateDlg() {
  JoinThreads();
  if (m_hClientProcess) CloseHandle(m_hClientProcess);
}

void CUpdateDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PERCENT, m_lblPercent);
  DDX_Control(dx, IDC_STATUS, m_lblStatus);
  DDX_Control(dx, IDC_SKIP, m_btnSkip);
  DDX_Control(dx, IDC_MINIMIZE, m_btnMinimize);
}

std::wstring CUpdateDlg::BuildUpdaterInstanceMutexName() const { return BuildUpdaterInstanceMutexNameForDir(m_strDir); }

std::wstring CUpdateDlg::BuildUpdatingMutexName() const { return BuildUpdatingMutexNameForDir(m_strDir); }

void CUpdateDlg::EndStartUp() { EndDialog(IDCANCEL); }

BOOL CUpdateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hIcon = LoadIconResource(IDR_MAINFRAME);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  LogFile::GetInstance()->SetPath(m_strDir + L"\\Logs\\ferrowin.log");
  const std::wstring version = GetSelfFileVersion();
  LogInfo(kTagInit, L"升级程序启动，版本号:" + version);
  LogInfo(kTagInit, L"程序目录:" + m_strDir);

  const std::wstring forbid = m_strDir + L"\\config\\ForbidUpdate.txt";
  if (PathExists(forbid)) {
    LogInfo(kTagInit, L"存在禁用升级文件:" + forbid);
    EndStartUp();
    return TRUE;
  }
  if (PathExists(m_strDir + L"\\bak")) m_opFile.DeleteDirectory(m_strDir + L"\\bak");

  if (GetMsgWndByCmdLine()) LogInfo(kTagInit, L"获取到客户端消息窗口");
  GetClientExe();

  const std::wstring instanceName = BuildUpdaterInstanceMutexName();
  HANDLE instance = CreateMutexW(nullptr, FALSE, instanceName.c_str());
  const DWORD instanceError = GetLastError();
  if (!instance) {
    // Not a second updater: the named object itself cannot be had (no private folder for
    // it, for one), and the log says so rather than hiding that updates have stopped.
    LogError(kTagInit, L"创建升级实例互斥量失败,GetLastError=" + std::to_wstring(instanceError) + L",升级程序退出");
    EndStartUp();
    return TRUE;
  }
  if (instanceError == ERROR_ALREADY_EXISTS) {
    CloseHandle(instance);
    if (m_nClientPid == 0) {
      HWND previous = FindWindowW(nullptr, instanceName.c_str());
      if (previous) {
        ::PostMessageW(previous, WM_UPDATE_ACTIVATE, 0, 0);
        ::SetForegroundWindow(previous);
        LogInfo("CUpdateDlg::ShowPreDlgWnd", L"显示前一个进程的升级界面");
      }
    }
    LogInfo(kTagInit, L"重复进程退出");
    EndStartUp();
    return TRUE;
  }
  m_hInstanceMutex = instance;
  SetWindowText(instanceName.c_str());
  // A second updater of this folder reaches this window from its own process.
  ChangeWindowMessageFilterEx(m_hWnd, WM_UPDATE_ACTIVATE, MSGFLT_ALLOW, nullptr);

  // An install that a kill interrupted is settled before anything reads the installation;
  // here, under the instance mutex, no other updater of the folder can be settling it too.
  if (!m_opFile.SettleInterruptedInstall(m_strDir)) LogError(kTagInit, L"处理未完成的安装失败");

  if (ReplaceMySelfByCmdLine()) {
    LogInfo(kTagInit, L"替换进程退出");
    EndStartUp();
    return TRUE;
  }

  if (!m_opFile.Init(m_strDir, m_hWnd, version)) {
    LogError(kTagInit, L"读取升级配置失败");
    KillClientProc();
    ShowMissingFilesDialog();
    EndStartUp();
    return TRUE;
  }

  m_remoteRefresh = std::make_unique<CRemoteControlRefresh>();
  m_remoteRefresh->Start(m_strDir, m_opFile.m_bTradeOnly);

  const std::wstring updateDir = m_strDir + L"\\update";
  if (HasSwitch(m_strCmdLine, L"/auto2")) {
    Sleep(300);
    LogInfo(kTagInit, L"检测到参数auto2");
    m_opFile.ClearUpdateDir(updateDir);
    EndStartUp();
    return TRUE;
  }
  if (HasSwitch(m_strCmdLine, L"/auto")) {
    Sleep(300);
    LogInfo(kTagInit, L"检测到参数auto");
    m_opFile.ClearUpdateDir(updateDir);
  }

  m_nDpi = GetSystemDpi();
  m_bmpSplash.DeleteObject();
  int scaleUsed = 100;
  if (!LoadSplashPicture(m_strDir, m_opFile.m_strSplashBmpFile, m_bmpSplash, (100 * m_nDpi + 48) / 96 /* MulDiv */,
                         scaleUsed))
    m_bmpSplash.Attach(LoadBitmapResource(IDB_SPLASH));

  m_bmpMinimize.LoadBitmap(IDB_MINIMIZE);
  m_btnMinimize.SetFaceBitmap(static_cast<HBITMAP>(m_bmpMinimize.Detach()));
  m_btnMinimize.Invalidate();

  CenterWindow();
  ProcessUpdateFlag();
  LogInfo(kTagInit, m_nClientPid != 0 ? L"客户端进程ID != 0，静默升级" : L"客户端进程ID == 0，非静默升级");
  if (m_nClientPid == 0) SetWindowText(m_opFile.m_strDialogWindowName.c_str());
  else if (m_rcSaved.IsRectEmpty()) StartSilentMode();

  ApplyTextColor();
  if (m_nClientPid != 0) SetTimer(kClientWatchTimer, 500);

  m_bBusy = true;
  m_worker = std::thread(&CUpdateDlg::WorkThreadFunc, this);
  return TRUE;
}

void CUpdateDlg::StartSilentMode() {
  // The window exists and takes messages, but has no visible area and no task-bar button.
  ShowWindow(SW_HIDE);
  SetWindowText(BuildUpdaterInstanceMutexName().c_str());
  GetWindowRect(&m_rcSaved);
  m_bHidden = !m_rcSaved.IsRectEmpty();
  ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  MoveWindow(0, 0, 0, 0);
  CenterWindow();
  ShowWindow(SW_SHOW);
}

void CUpdateDlg::ApplyTextColor() {
  const std::wstring& text = m_opFile.m_strStatusBarTextColor;
  COLORREF color = text.empty() ? 0xD2D2D2 : static_cast<COLORREF>(std::wcstoul(text.c_str(), nullptr, 16));
  m_lblStatus.m_crText = color;
  m_lblPercent.m_crText = color;
  m_btnSkip.m_crText = color;
  m_lblStatus.Invalidate(FALSE);
  m_lblPercent.Invalidate(FALSE);
  m_btnSkip.Invalidate(FALSE);
}

bool CUpdateDlg::GetMsgWndByCmdLine() {
  const char* where = "CUpdateDlg::GetMsgWndByCmdLine";
  LogInfo(where, L"cmd 参数:" + m_strCmdLine);
  ClientSwitches switches = ParseClientSwitches(m_strCmdLine);
  if (!switches.hasPid) return false;
  m_nClientPid = switches.pid;
  // Held until the window ends: waits on the client then follow this process, never whatever
  // later gets its id.
  if (switches.pid > 0 && !m_hClientProcess)
    m_hClientProcess =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(switches.pid));
  m_nOrigClientPid = switches.pid;
  if (!switches.hasExeName) return false;
  if (switches.exeNameRefused) LogError(where, L"客户端程序名不是文件名，不使用");
  m_strParentExeName = switches.exeName;
  m_opFile.m_strClientName = switches.exeName;
  return true;
}

void CUpdateDlg::GetClientExe() {
  const char* where = "CUpdateDlg::GetClientExe";
  m_strClientExePath.clear();
  m_strClientExeName.clear();
  m_bClientTrusted = false;
  if (m_nClientPid == 0) {
    LogInfo(where, L"升级程序自启动:" + GetModulePath());
    return;
  }
  if (m_nClientPid < 0) return;  // -1: silent beside no particular process; ids below 0 name none
  m_strClientExePath = GetProcessImagePath(static_cast<DWORD>(m_nClientPid.load()));
  m_strClientExeName = GetFileNameOfPath(m_strClientExePath);
  if (m_strClientExePath.empty()) {
    LogInfo(where, L"主进程id转名称失败，用进程cmd参数");
    m_strClientExePath = GetModuleDir() + L"\\" + m_strParentExeName;
    m_strClientExeName = m_strParentExeName;
    LogInfo(where, L"启动升级程序的客户端:" + m_strClientExePath);
    return;
  }
  LogInfo(where, L"启动升级程序的客户端:" + m_strClientExePath);
  // Any process id can be put on a command line: only the installation's own client is
  // ended later, and only its folder is taken as the installation.
  m_bClientTrusted = IsInstallationClient(m_strClientExePath);
  if (!m_bClientTrusted) {
    LogError(where, L"启动升级程序的进程不是客户端程序，不关闭它也不采用它的目录:" + m_strClientExePath);
    return;
  }
  AdoptClientFolder(m_strClientExePath);
}

bool CUpdateDlg::AdoptClientFolder(const std::wstring& clientPath) {
  const std::wstring clientDir = GetDirOfPath(clientPath);
  // The system may name the same folder with either separator.
  if (WithBackslashes(clientDir) == WithBackslashes(m_strDir)) return false;
  LogInfo("CUpdateDlg::GetClientExe", L"升级程序所在目录与进程ID获取exe所在目录不一致." +
                                          win32::FormatW(L"从%s修改为%s", m_strDir.c_str(), clientDir.c_str()));
  m_strDir = clientDir;
  return true;
}

void CUpdateDlg::ProcessUpdateFlag() {
  const char* where = "CUpdateDlg::ProcessUpdateFlag";
  const int flag = ReadLiveUpdateFlag(m_strDir);
  if (m_nClientPid == 0 || flag < 1 || flag > 3) return;
  static const wchar_t* const kReasons[] = {
      L"需要升级，关闭客户端.上次运行已写入UpdateFlag_NeedInstall标志.",
      L"需要全量升级，关闭客户端.liveupdatecfg_ex.ini内LIVEUPDATE_FLAG==2.",
      L"之前断电或进程被杀，需要全量升级，关闭客户端",
  };
  LogInfo(where, kReasons[flag - 1]);
  KillClientProc();
  m_nClientPid = 0;
  LogInfo(where, L"准备升级，创建互斥量。禁止客户端启动。");
  CMutexHelper::GetInstance().DoLock(BuildUpdatingMutexName());
}

bool CUpdateDlg::ReplaceMySelfByCmdLine() {
  const char* where = "CUpdateDlg::ReplaceMySelfByCmdLine";
  std::wstring target;
  bool autoMode = true;
  if (!ParseReplaceSwitch(m_strCmdLine, target, autoMode)) return false;
  const std::wstring self = GetModulePath();
  const std::wstring oldbak = target + L".oldbak";
  const std::wstring newbak = target + L".newbak";

  ClearReadOnly(newbak);
  if (!m_opFile.CopyFileW(self, newbak, false, true)) {
    LogError(where, L"复制文件失败:" + self + L"->" + newbak);
    return true;
  }
  ClearReadOnly(oldbak);
  ::DeleteFileW(oldbak.c_str());
  ::MoveFileW(target.c_str(), oldbak.c_str());
  if (!::MoveFileW(newbak.c_str(), target.c_str())) {
    LogError(where, L"文件改名失败:" + newbak + L"->" + target);
    return true;
  }
  // A running old updater keeps its file; it then stays for the next replacement.
  ClearReadOnly(oldbak);
  ::DeleteFileW(oldbak.c_str());
  RunUpdateApp(target, autoMode);
  return true;
}

bool CUpdateDlg::RunUpdateApp(const std::wstring& path, bool autoMode) {
  const char* where = "CUpdateDlg::RunUpdateApp";
  if (m_hInstanceMutex) {
    CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
  }
  const wchar_t* mode = autoMode ? L"/auto" : L"/auto2";
  const std::wstring commandLine = win32::FormatW(L"%s %s", path.c_str(), mode);
  LogInfo(where, L"重启升级程序:" + commandLine);
  if (StartProgram(path, mode)) return true;
  LogError(where, L"启动进程失败:" + commandLine);
  return false;
}
