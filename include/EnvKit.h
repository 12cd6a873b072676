// EnvKit (EnvKit.dll): the outside environment library. It is a module of the module
// protocol (see ModuleKit.h): its GetClassObject makes the environment's root object for
// CLSID_ENVKIT_ROOT (ClassIds.h), whose InitEnvRoot builds the process's one environment,
// CGlobalEnv. The shells also link the library directly; ModuleKit loading the same file gives
// the same environment. CTradeManager starts the updater and the trade program, also before
// any module is loaded.
//
// Settings: EnvKit.ini in the configuration folder ("config", or "tradeConfig" for the trade
// configuration), section [EnvKit], read when the environment is built (the bars' settings when
// a bar is made or used):
//   InitResult=1               what InitEnvRoot answers; 0 builds no environment
//   Bars=1,2,3,5,7             the bar kinds the window-tool factory makes
//   HandledMessages=           message numbers (decimal or 0x hex, comma-separated) that the
//                              business processor reports handled
//   InputHookGate=1            0 leaves m_pInputHookGate null
//   ConfigOperator=1           0 leaves m_pConfigOperator null
//   RemoteConfigLoaded=0  SkipFrameBorder=0  StartHidden=0    the byte members
//   HomePage=                  the http or https address the tool bar's "首页" opens; without
//                              one the button is disabled
//   PkStock=600000.SH          the stock (code.SH, .SZ or .BJ) "股票PK" opens the stock PK
//                              dialog for
//   ToolHeight=30              the tool bar's height at 96 DPI, which the tool bar gives the
//                              main frame (WM_FRAME_TOOL_HEIGHT) when it is made; 0 gives none
//
// The bars (IWindowToolFactory, windows of the classes named), each placed by the main frame:
//   1 "EnvKitCaptionBar": the frame's title, and the buttons "最小化", "最大化" ("还原" while the
//     frame is maximised) and "关闭", which act through the frame's own WM_SYSCOMMAND
//     (SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE, SC_CLOSE); pressing and dragging the bar moves a
//     frame that is neither maximised nor minimised, a double click maximises or restores it.
//   2 "EnvKitToolBar": "首页" opens HomePage in a browser window (the browser loader's
//     CChromeWndManager) inside an MDI child of the frame, titled by the page; a second press
//     brings that child forward. "股票PK" opens the stock PK dialog for PkStock as any host
//     does: QLinkCore's setQDialogParam (type 1, the frame, a CPackager<_STOCK_DEFINE>), then
//     showQDialog, through MiscKit's QBridgeInterface; the first press loads the market-data
//     centre (DataHub.dll) and the dialog factory (QDlgForge.dll) into the environment through
//     ModuleKit.
//   3 "EnvKitBottomBar": the status line (the bar's window text, set by SetStatusText) and the
//     local time.
//   5 "EnvKitTradeBar", 7 "EnvKitTreeBar": plain coloured windows.
// Their colours come from the quotes palette (Palette.ini [Quote]): "Bar.Caption", "Bar.Tool",
// "Bar.Bottom", "Bar.Text", "Bar.TextDisabled", "Bar.Notice" (the status line), "Bar.Button",
// "Bar.ButtonPressed", "Bar.CloseHot"; each key left out has the skin's dark default.
//
// Calls are noted in the shared call log (library "EnvKit"); errors go to the LogKit channel
// "EnvKit".
#pragma once

#include <string>
#include <vector>

#include "CUnknown.h"
#include "OutsideExport.h"
#include "elementkit/IElementEventProcessor.h"
#include "elementkit/IHotKeyManager.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

class CWnd;

// The environment's root object: what GetClassObject makes for CLSID_ENVKIT_ROOT.
class OUTSIDE_API CEnvRoot : public CUnknown {
 public:
  // The object that owns the root (the module loader); the root keeps it alive.
  CComPtr<IUnknown> m_spOwner;
  // Builds the environment (once; later calls answer as the first did). Answers the
  // setting InitResult: 1, or 0 when the setting says so, and then nothing is built.
  virtual int InitEnvRoot() = 0;
};

// The bars' buttons: child windows of class "Button" with these ids (and the titles above).
enum ENVKIT_BAR_BUTTON {
  ENVKIT_BUTTON_MINIMIZE = 101,
  ENVKIT_BUTTON_MAXIMIZE = 102,
  ENVKIT_BUTTON_CLOSE = 103,
  ENVKIT_BUTTON_HOME = 201,
  ENVKIT_BUTTON_STOCK_PK = 202,
};

// Bar windows for the main frame.
class OUTSIDE_API IWindowToolFactory : public CUnknown {
 public:
  // A new bar of the kind (1 caption, 2 tool, 3 bottom, 5 trade bar, 7 tree): a hidden
  // top-level window that the caller makes its child, or null when the factory has none of
  // that kind. The window object ends with its window.
  virtual CWnd* CreateBarWnd(int kind) = 0;
};

// Every frame message the frame does not consume itself. This one shows the notice of
// WM_OP_UPDATE_NOTICE (a new version waits for the next start) on the status line.
class OUTSIDE_API IBusinessProcessor : public CUnknown {
 public:
  // *handled non-zero: the message is consumed and the frame does no default handling.
  virtual LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) = 0;
};

// The product's texts; string 0 is the main window's title.
struct PRODUCT_INFO {
  std::wstring strInfo[16];
};

class OUTSIDE_API IProductInfoDef : public CUnknown {
 public:
  // True when the record was filled.
  virtual bool GetProductInfo(PRODUCT_INFO& info) = 0;
};

// The business modules' dialogs.
class OUTSIDE_API IDialogFactory : public CUnknown {
 public:
  // Ends every dialog of the business modules; called once when the client exits.
  virtual void ExitAllDialogs() = 0;
};

// The environment's configuration operator; the shells test only that it is there.
class OUTSIDE_API CConfigOperator : public CUnknown {
 public:
  CConfigOperator();
  ~CConfigOperator() override;
};

// The process's environment. Each user takes GetGlobalEnv, reads one member or calls one
// operation and releases the reference; a service object that is kept is narrowed by
// dynamic_cast from IUnknown, given an AddRef before the environment is released, and a
// Release when done. Everything here is used on the UI thread, except the handle table,
// which any thread may use.
class OUTSIDE_API CGlobalEnv : public CUnknown {
 public:
  // The environment with a reference for the caller; null before it is built and after
  // UninitGlobalEnv.
  static CComPtr<CGlobalEnv> GetGlobalEnv();
  // Builds the environment when there is none (InitEnvRoot does this; a host or a test
  // without the module loader may too) and gives it as GetGlobalEnv does.
  static CComPtr<CGlobalEnv> InitGlobalEnv();
  // Ends the environment: its windows close, its members let go of their objects, the handle
  // table is emptied, and GetGlobalEnv gives null. References still held stay valid.
  static void UninitGlobalEnv();

  // The counted object that a handle names, with a reference for the caller in `out`; FALSE
  // with `out` empty for 0, an unknown handle, or one whose object was removed.
  BOOL GetObjectByHandle(CComPtr<IUnknown>& out, UINT handle);
  // Puts an object into the handle table (the table takes a reference) and gives its handle:
  // a number from 1 to 0x7FFFFFFF not given out before in this environment; 0 for null or
  // when the numbers have run out.
  UINT RegisterObjectHandle(IUnknown* object);
  // Takes the object out of the table and releases the table's reference; FALSE for a
  // handle the table does not hold.
  BOOL RemoveObjectHandle(UINT handle);

  // Posts the message to the command centre, which acts on it later on the UI thread:
  // WM_OP_LOGON_SHOW shows the modeless log-on window. Other messages are noted only.
  BOOL PostCommandCenterMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // The bottom bar's status line: shown there at once (or when the bar is made), without
  // activating anything, and noted ("BottomBar::Status"). UI thread.
  void SetStatusText(const std::wstring& text);
  std::wstring GetStatusText() const;

  // Stores `object` in one of the object members below: the environment takes a reference
  // of its own and releases the one the member held. UninitGlobalEnv releases them all.
  static void SetMember(IUnknown*& member, IUnknown* object);

  // Object members: IUnknown of the service, null when there is none.
  IUnknown* m_pConfigOperator = nullptr;         // CConfigOperator
  IUnknown* m_pQuotePalette = nullptr;           // CQZPalette (MiscKit)
  IUnknown* m_pTradePalette = nullptr;           // CQZPalette (MiscKit)
  IUnknown* m_pInputHookGate = nullptr;          // non-null: the frame offers messages to the two below
  IUnknown* m_pWindowToolFactory = nullptr;      // IWindowToolFactory
  IUnknown* m_pHotKeyManager = nullptr;          // IHotKeyManager
  IUnknown* m_pBusinessProcessor = nullptr;      // IBusinessProcessor
  IUnknown* m_pProductInfo = nullptr;            // IProductInfoDef
  IUnknown* m_pDialogFactory = nullptr;          // IDialogFactory
  IUnknown* m_pQDlgForgeFactory = nullptr;       // the Qt dialog factory; set by a host
  IUnknown* m_pDataMgr = nullptr;                // the market-data manager; set by a host
  IUnknown* m_pElementEventProcessor = nullptr;  // IElementEventProcessor; set by a host
  BYTE m_bRemoteConfigLoaded = 0;
  BYTE m_bSkipFrameBorder = 0;
  BYTE m_bStartHidden = 0;
  HWND m_hMainFrameWnd = nullptr;  // written by the shell's main frame
  HWND m_hAuxTopWnd = nullptr;
  HWND m_hWorkspaceHostWnd = nullptr;  // written by FrameKit's view

 protected:
  CGlobalEnv();
  ~CGlobalEnv() override;

 private:
  friend class CGlobalEnvBuilder;
  struct CState;
  CState* m_pState;
};

// An element-event processor for hosts without a client of their own to act on the commands
// (tests, the bridge host): each command is noted in the call log as
// "IElementEventProcessor::ProcessElementEvent" with its six arguments.
class OUTSIDE_API CRecordingElementEventProcessor : public IElementEventProcessor {
 public:
  void ProcessElementEvent(int source, const char* command, const char* params, const char* kind, int wParam,
                           int lParam) override;
};

// Starts the programs beside the client: by their full paths in the program folder, with
// the arguments apart and no shell.
class OUTSIDE_API CTradeManager {
 public:
  // The one instance (made on first use); ReleaseInstance ends it.
  static CTradeManager* GetInstance();
  static void ReleaseInstance();

  // Starts the program folder's ferrowin.exe beside this client with the one argument
  // "/parentpid:<this process id>;/parentexename:<this program's file name>;". The mode (1, or
  // 0 for a trade-only client) is noted. TRUE when it started.
  int CreatUpdateExe(int mode);
  // Starts KwTrade\KwTrade.exe of the program folder, in its own folder, when it is there;
  // the flag is noted. TRUE when it started.
  int CreateKWCExe(bool flag);

 private:
  CTradeManager() = default;
};
