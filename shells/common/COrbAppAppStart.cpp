// The start-up road of both shells (InitInstance): numbered steps, each saying where
// dealhost differs. The steps that test something end the start by one of the three outcomes
// (see COrbAppApp.h); the others only log and go on.
#include <new>

#include "BrowserSceneGraph.h"
#include "CMainFrame.h"
#include "CNotifyLoader.h"
#include "COrbAppApp.h"
#include "CrashPlan.h"
#include "CrashReporting.h"
#include "EnvKit.h"
#include "InstallationChecks.h"
#include "KWBrowserLoader.h"
#include "MiscKit.h"
#include "ModuleStart.h"
#include "MonitorKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "ShellResources.h"
#include "SkinKit.h"
#include "WindowMessages.h"
#include "WorkspaceClasses.h"
#include "resource.h"
#include "mutexnames/MutexNames.h"

namespace {

// Closes a handle when the step that holds it ends, however it ends.
class CHandleHolder {
 public:
  explicit CHandleHolder(HANDLE handle) : m_handle(handle) {}
  ~CHandleHolder() { Close(); }
  CHandleHolder(const CHandleHolder&) = delete;
  CHandleHolder& operator=(const CHandleHolder&) = delete;
  void Close() {
    if (m_handle) CloseHandle(m_handle);
    m_handle = nullptr;
  }

 private:
  HANDLE m_handle;
};

// Without an object name (app_cfg.xml unreadable, or without the key) the instance is still
// one per installation: the name comes from the program folder, as UpdatingMutex's does.
std::wstring FallbackInstanceName(SHELL_KIND kind) {
  return BuildMutexNameForDir(GetModuleDir(), kind == SHELL_ORBAPP ? L"~orbapp.exe~" : L"~dealhost.exe~");
}

const wchar_t kStartBanner[] = L"--------程序启动--------";
const wchar_t kStillRunningText[] = L"您的终端仍在运行中，请稍后再试！";
const wchar_t kNoInstanceLockText[] =
    L"无法创建客户端实例锁(错误码:%u)，不能保证只运行一个客户端，程序将退出。\n"
    L"请检查临时文件夹和用户主目录的权限后重试。";
const wchar_t kNoUpdatingLockText[] =
    L"无法确认升级程序是否正在更新文件(错误码:%u)，程序将退出。\n"
    L"请检查临时文件夹和用户主目录的权限后重试。";

}  // namespace

BOOL COrbAppApp::InitInstance() {
  RegisterShellResources(m_kind);
  MakeDpiAware();
  EnterProgramFolder();
  OpenLogsAndConfiguration();
  if (!TakeInstanceMutex()) return FALSE;
  if (IsUpdaterReplacingFiles()) return FALSE;
  FinishCrashFollowUp(m_kind);  // what the last crash's handler could not do
  CreateActivationWindow();

  // 8 to 10: the installation is the updater's business when it is broken.
  if (!RunInstallationChecks(m_kind)) return TRUE;
  if (IsOrbApp()) CheckAppNeedClearData();
  StartUpdaterBeside();

  StartFramework();
  if (!StartBrowserEngine()) return FALSE;
  if (!StartOle()) return FALSE;
  CNotifyLoader progress;  // open until the end of the start-up
  bool progressWorks = StartLauncherProgress(progress);
  StartGdiplus();
  SetUpCrashReporting(m_kind, m_appConfig);  // 16
  LoadProfile();
  CheckWriteRight();

  // From here to its end (26) the splash lives on this thread, which the steps keep busy:
  // each step gives it its turn (PumpReadyDlg).
  bool qtAllowed = StartQtOrSkin();
  PumpReadyDlg();
  if (!StartEnvironment(qtAllowed)) return FALSE;
  PumpReadyDlg();
  if (!CheckSystemLibraries()) return TRUE;

  if (!CreateDocTemplate()) return FALSE;
  CMainFrame* frame = CreateMainFrame();
  if (!frame) return FALSE;
  PumpReadyDlg();
  if (!InitFrameEnvironment(frame)) return FALSE;
  PumpReadyDlg();

  if (progressWorks) progress.WriteProgress(4, L"初始化完毕，准备登录窗口...");  // 25
  if (IsOrbApp()) EndReadyDlg();                                                 // 26
  WriteAppLine(L"EndReadyDlg Successed");
  ShowMainFrame(frame);

  if (IsOrbApp()) WriteStartRecords();
  StartTradeProcess();
  return TRUE;  // 30: the framework's message loop runs
}

// 1. Only orbapp asks for DPI awareness.
void COrbAppApp::MakeDpiAware() {
  if (IsOrbApp() && QZDPI::IsSystemAware()) QZDPI::SetDPIAware();
}

// 2. Every relative path of the shell is relative to the program folder from here on.
void COrbAppApp::EnterProgramFolder() { SetCurrentDirectoryW(GetModuleDir().c_str()); }

// 3. The log folder, the configuration and the banner. dealhost works in the trade
// configuration and has its own runtime log file.
void COrbAppApp::OpenLogsAndConfiguration() {
  CreateDirectoryW(L"Logs\\", nullptr);
  if (IsOrbApp()) {
    WriteAppLine(kStartBanner);
    WritePerfLine(kStartBanner);
    MonitorFuncNamespace::MonitorActionRecord(1);
    m_appConfig.Load(m_kind);
  } else {
    ModulePath::SetAppConfigType(ModulePath::APP_CONFIG_TRADE);
    m_appConfig.Load(m_kind);
    if (g_pAppLogger) g_pAppLogger->SetLogFileName(L"RuntimeTrade.log");
    WriteAppLine(kStartBanner);
    WritePerfLine(kStartBanner);
  }
  m_strObjectName = m_appConfig.Query(kKeyObjectName);
  m_strInstanceName = m_strObjectName;
  // An unnamed mutex would keep no second start out: two clients would share one
  // installation's settings and files.
  if (m_strInstanceName.empty()) {
    m_strInstanceName = FallbackInstanceName(m_kind);
    WriteAppLine(win32::FormatW(L"object_name is empty: ClientInstanceMutex is named %s after the program folder",
                                m_strInstanceName.c_str())
                     .c_str());
  }
}

// 4, 5. One instance per object name (or per program folder without one). A second orbapp asks the first to come
// forward when the first already has its activation window; otherwise the user is told.
bool COrbAppApp::TakeInstanceMutex() {
  WriteAppLine(L"CreateMutex Start");
  if (!IsOrbApp()) MiscKitFuncNamespace::CreatTradeDllMD5();
  g_hInstanceMutex = CreateMutexW(nullptr, TRUE, m_strInstanceName.c_str());
  DWORD error = GetLastError();
  if (!g_hInstanceMutex) {
    ReportMissingLock(L"CreateMutex", kNoInstanceLockText, error);
    return false;
  }
  bool existed = error == ERROR_ALREADY_EXISTS;
  PrepareInstanceMutexForCrash();
  if (!IsOrbApp()) WriteAppLine(L"CreateMutex End");
  if (!existed) {
    if (IsOrbApp()) WriteAppLine(L"CreateMutex End");
    return true;
  }
  WriteAppLine(L"app is AlreadyRunning,current App::InitInstance will be then exit");
  if (IsOrbApp()) {
    HWND previous = FindWindowW(L"#32770", m_strInstanceName.c_str());
    if (previous && IsWindow(previous)) {
      WriteAppLine(L"FindPreInstance != NULL，将上个窗口前置!");
      PostMessageW(previous, WM_SHELL_ACTIVATE_PREVIOUS, 0, 0);
      return false;
    }
    WriteAppLine(L"FindPreInstance == NULL，您的终端仍在运行中，请稍后再试!");
  }
  MessageBoxW(nullptr, kStillRunningText, m_strObjectName.c_str(), MB_ICONWARNING | MB_OK);
  return false;
}

// 6. UpdatingMutex exists only while the updater replaces files; the shell then leaves. The
// name comes from the updater's own rule, so both sides agree.
bool COrbAppApp::IsUpdaterReplacingFiles() {
  WriteAppLine(L"UpdatingMutex Check Start");
  std::wstring name = BuildUpdatingMutexNameForDir(GetModuleDir());
  WriteAppLine(name.c_str());
  HANDLE handle = CreateMutexW(nullptr, TRUE, name.c_str());
  DWORD error = GetLastError();
  CHandleHolder mutex(handle);
  if (!handle) {
    ReportMissingLock(L"UpdatingMutex Check", kNoUpdatingLockText, error);
    return true;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    WriteAppLine(L"Ferrowin is Updating,current App::InitInstance will be then exit");
    return true;
  }
  WriteAppLine(L"UpdatingMutex Check End");
  return false;  // closed here: the mutex exists again only while the updater holds it
}

// A mutex that cannot be made (no private folder for named objects) keeps nothing out: a
// second client could run on this installation, or the updater replace its files under it.
// The start ends, and the user is told why, not left to wonder at a client that never came.
void COrbAppApp::ReportMissingLock(const wchar_t* step, const wchar_t* text, DWORD error) {
  WriteAppLine(
      win32::FormatW(L"%s Failed,GetLastError=%u,current App::InitInstance will be then exit", step, error).c_str());
  MessageBoxW(nullptr, win32::FormatW(text, error).c_str(), m_strObjectName.c_str(), MB_ICONERROR | MB_OK);
}

// 7. orbapp's hidden window, found by a second start by its title: the mutex's name.
void COrbAppApp::CreateActivationWindow() {
  if (IsOrbApp()) m_recvMsgDlg.CreateHidden(m_strInstanceName.c_str());
}

// 10. The updater runs beside every client that passed the checks.
void COrbAppApp::StartUpdaterBeside() {
  RunUpdaterOrQuit(m_kind);
  if (IsOrbApp()) MiscKitFuncNamespace::InitAppFontType();
}

// 11.
void COrbAppApp::StartFramework() {
  INITCOMMONCONTROLSEX controls{8, 0xFF};
  InitCommonControlsEx(&controls);
  WriteAppLine(L"CWinApp::InitInstance");
  CWinApp::InitInstance();
}

// 12. The browser engine, through the loader, which chooses and loads its core at its first
// use. An installation without a core goes on: the loader logs and answers 0. Its views draw
// in software where no OpenGL context can be made (BrowserSceneGraph.h).
bool COrbAppApp::StartBrowserEngine() {
  WriteAppLine(L"Cef Initialize");
  if (ChooseSoftwareSceneGraphWithoutOpenGL())
    WriteAppLine(L"no OpenGL context can be made: the browser's views draw with the software scene graph");
  m_hBrowserInstance = m_hInstance;
  m_pBrowserLoader = CKWBrowserLoader::GetInstance();
  if (!m_pBrowserLoader) return false;
  m_pBrowserLoader->InitializeBrowserEngine(m_hBrowserInstance);
  return true;
}

// 13. A failed OLE start ends the start; a framework exception in it does not.
bool COrbAppApp::StartOle() {
  WriteAppLine(L"AfxOleInit");
  try {
    if (!AfxOleInit()) {
      WriteAppLine(L"_OLE_INIT_FAILED");
      return false;
    }
  } catch (CException* e) {
    WriteAppLine(L"_ERROR2_FAILED");
    e->Delete();
  }
  AfxEnableControlContainer(nullptr);
  WriteAppLine(L"InitGlobal");
  return true;
}

// 14. Progress to the launcher that started the shell; false when a framework exception
// stopped the step (step 25 then writes nothing).
bool COrbAppApp::StartLauncherProgress(CNotifyLoader& progress) {
  if (IsOrbApp()) WriteAppLine(L"CNotifyLoader::Init");
  try {
    progress.Init(m_appConfig.Query(kKeyLauncherTitle), m_appConfig.Query(kKeyMappingName));
    progress.WriteProgress(2, L"正在启动...");
  } catch (CException* e) {
    WriteAppLine(L"_ERROR4_FAILED");
    e->Delete();
    return false;
  }
  return true;
}

// 15.
void COrbAppApp::StartGdiplus() {
  WriteAppLine(L"GdiplusStartup");
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &m_gdiplusStartupInput, nullptr);
}

// 17.
void COrbAppApp::LoadProfile() {
  WriteAppLine(L"AfxEnableControlContainer Start");
  SetRegistryKey(L"应用程序向导生成的本地应用程序");
  LoadStdProfileSettings(4);
}

// 18. orbapp records later whether the program folder is writable.
void COrbAppApp::CheckWriteRight() {
  bool hasRight = UserRightComFunc::ShowRightTipIFNeed(m_strObjectName.c_str());
  if (IsOrbApp()) m_bHasWriteRight = hasRight;
}

// 19. orbapp: the splash, then the Qt layer when allowed; dealhost: its DirectUI skin.
// The answer is whether Qt is allowed.
bool COrbAppApp::StartQtOrSkin() {
  if (!IsOrbApp()) {
    DuiLib::CPaintManagerUI::SetResourcePath((DuiLib::CPaintManagerUI::GetInstancePath() + L"DuilibSkin").c_str());
    DuiLib::CUIPaletteManager::GetInstance(1)->SetSkinMode(1, false, false);
    return false;
  }
  ShowReadyDlg();
  PumpReadyDlg();
  WriteAppLine(L"QtModule begin!");
  bool allowed = IsQtModuleAllowed();
  QBridgeInterface::setQtModuleState(allowed);
  if (allowed) QBridgeInterface::installQtApp(this);
  else WriteAppLine(L"禁止加载Qt模块!");
  WriteAppLine(L"QtModule end!");
  return allowed;
}

// 20. orbapp goes on without an environment (its frame then decides); dealhost ends.
bool COrbAppApp::StartEnvironment(bool qtAllowed) {
  int started = InitModuleLoader(m_kind, qtAllowed);
  return IsOrbApp() || started != 0;
}

// 21. A system library replaced in the program folder: the user is warned and the start
// ends without a main window.
bool COrbAppApp::CheckSystemLibraries() {
  WriteTaggedLog(L"InitGlobal", L"CheckDLLIsLegal begin");
  std::wstring library;
  bool legal = MiscKitFuncNamespace::CheckDLLIsLegal(library);
  WriteTaggedLog(L"InitGlobal", L"CheckDLLIsLegal end, legal:%d, library:%s", legal ? 1 : 0, library.c_str());
  if (legal) return true;
  std::wstring text =
      win32::FormatW(L"程序目录中的系统文件%s不是系统原有的文件，请删除该文件或重新安装客户端。", library.c_str());
  MessageBoxW(nullptr, text.c_str(), L"提示", MB_OK | MB_ICONWARNING);
  return false;
}

// 22.
bool COrbAppApp::CreateDocTemplate() {
  WriteAppLine(L"Create CMultiDocTemplate");
  auto* docTemplate = new (std::nothrow) CMultiDocTemplate(IDR_ORBAPPTYPE, RUNTIME_CLASS(COrbAppDoc),
                                                           RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(COrbAppView));
  if (!docTemplate) {
    if (IsOrbApp()) EndReadyDlg();
    return false;
  }
  AddDocTemplate(docTemplate);
  return true;
}

// 23. The frame is the main window before it loads, and goes again when it fails.
CMainFrame* COrbAppApp::CreateMainFrame() {
  WriteAppLine(L"Create CMainFrame");
  auto* frame = new (std::nothrow) CMainFrame;
  if (!frame) return nullptr;
  m_pMainWnd = frame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
    delete frame;  // the application forgets its main window with it
    if (IsOrbApp()) EndReadyDlg();
    return nullptr;
  }
  return frame;
}

// 24. orbapp through the frame; dealhost inline, without the frame's environment test.
bool COrbAppApp::InitFrameEnvironment(CMainFrame* frame) {
  WriteAppLine(L"CMainFrame::InitEnvironment");
  if (IsOrbApp()) {
    if (!frame->InitEnvironment()) return false;  // the splash stays until the process ends
  } else {
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    POSITION position = GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = GetNextDocTemplate(position);
    if (!docTemplate) return false;
    CDocument* doc = docTemplate->CreateNewDocument();
    CFrameWnd* child = doc ? docTemplate->CreateNewFrame(doc, nullptr) : nullptr;
    if (child) docTemplate->InitialUpdateFrame(child, doc, TRUE);
    frame->UpdateBorderColor();
  }
  WriteAppLine(L"CMainFrame::InitEnvironment Success");
  return true;
}

// 27. dealhost may be told by the environment to start hidden. The frame is not updated
// explicitly.
void COrbAppApp::ShowMainFrame(CMainFrame* frame) {
  int show = SW_SHOW;
  if (!IsOrbApp()) {
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    if (env && env->m_bStartHidden) show = SW_HIDE;
  }
  frame->ShowWindow(show);
  WriteAppLine(L"App::InitInstance Successed");
}

// 29.
void COrbAppApp::StartTradeProcess() {
  WriteAppLine(L"CreateKWCExe begin!");
  RunKWCExe(m_kind);
  WriteAppLine(L"CreateKWCExe end!");
}
