// MiscKit (MiscKit.dll): the maker's utility library as the shells and the browser libraries
// call it. This header holds its non-GUI part; the GUI part (QZDPI scaling, CQZPalette,
// CLightCanvas, CFrameCenter) joins it in the same library.
//
// Files it works with: the user's state lives in MISCKIT_USER_DIR, else ~/.config/misckit (a
// folder of the user's only, 0700; another owner, a link or a folder open to others is
// refused): GeneralConfig.ini, ProcessRecords.ini, WindowPos.ini. The installation's files
// are read from the program folder: orb7_filelist.lst, config\ClearDataNotice.txt,
// config\RemoteConfig.ini (tradeConfig\ for the trade client), config\ProcessCost.ini,
// config\liveupdatecfg.ini, QLinkCore.dll. Errors are logged on the LogKit channel "MiscKit".
#pragma once

#include <map>
#include <string>

#include <pugixml.hpp>

#include "OutsideExport.h"
#include "platform/win32/types.h"

class CWinApp;

namespace QZDPI {
// Non-zero: the process is system-DPI-aware (always here: Qt scales by the screen).
OUTSIDE_API int IsSystemAware();
// Makes the process DPI-aware; noted only.
OUTSIDE_API void SetDPIAware();
}  // namespace QZDPI

namespace GeneralConfigOper {
// The user's text under section and key; non-zero when the key exists (its text may be empty).
OUTSIDE_API int GetGeneralConfig(LPCWSTR section, LPCWSTR key, std::wstring& value);
// Stores the text; non-zero on success.
OUTSIDE_API int SetGeneralConfig(LPCWSTR section, LPCWSTR key, LPCWSTR value);
}  // namespace GeneralConfigOper

class OUTSIDE_API ModulePath {
 public:
  enum APP_CONFIG_TYPE { APP_CONFIG_QUOTE = 0, APP_CONFIG_TRADE = 1 };
  // The configuration the program runs with: 1 = the trade configuration ("tradeConfig").
  static APP_CONFIG_TYPE m_eAppConfigType;
  static void SetAppConfigType(int type);
  // 0 for a trade-only installation (TRADE_BIN_FILE of config\liveupdatecfg.ini empty), 1
  // otherwise (also when the file cannot be read).
  static int GetTradeAppType();
};

// Loads an XML file (a Windows path). A file that is missing or not well-formed leaves the
// document empty (pugixml keeps what it parsed before an error) with a logged error; false then.
OUTSIDE_API bool LoadXMLDocument(pugi::xml_document& document, LPCWSTR path);
// The text of the element at an absolute path ("/root/app/name"); empty when absent.
OUTSIDE_API std::wstring QueryXMLText(const pugi::xml_document& document, LPCWSTR path);

namespace MiscKitFuncNamespace {
// 0 when the client's files are damaged: orb7_filelist.lst of the program folder is missing,
// or a file it names is (by the updater's rules for that list); message then names the list
// or the first missing file. Non-zero when all are present. The flag is noted only.
OUTSIDE_API int CheckFileMD5Legal(bool tradeClient, std::wstring& message);
// The first line of config\ClearDataNotice.txt, or empty text.
OUTSIDE_API void CheckAppIsNeedClearData(std::wstring& message);
// False when the program folder holds a file named like a system library this process loaded
// (the program's own-folder search would take that file first); path then names it.
OUTSIDE_API bool CheckDLLIsLegal(std::wstring& path);
// Noted only.
OUTSIDE_API void CreatTradeDllMD5();
OUTSIDE_API void InitAppFontType();
// Notes this start of the program and returns the number of today's starts of this program
// that have not ended (this one included).
OUTSIDE_API int GetTodayCrashNum();
// Notes that this start of the program ended.
OUTSIDE_API void ProcessEndRecord();
// The value under section and key of config\RemoteConfig.ini (tradeConfig\ when
// tradeConfig is true); text is left as it was when there is none.
OUTSIDE_API void GetRemoteConfigUrl(LPCWSTR section, LPCWSTR key, std::wstring& text, bool tradeConfig);
// The Windows version as major * 10 + minor: 100.
OUTSIDE_API int GetSysVersion();
}  // namespace MiscKitFuncNamespace

namespace UserRightComFunc {
// True when a file can be made in the program folder (a probe file, removed again).
OUTSIDE_API bool ShowRightTipIFNeed(LPCWSTR productName);
}  // namespace UserRightComFunc

namespace KWHWInfo {
// Whether the machine is a virtual one, with the vendor and product it names.
OUTSIDE_API std::wstring GetVMDetetorLog();
// One entry per network adapter: name, address, state, MTU.
OUTSIDE_API std::wstring GenNetAdapterLog();
// Adapter counts and names as records ("NetAdapterCount", "NetAdapterUpCount", "NetAdapterNames").
OUTSIDE_API std::map<std::string, std::string> GenNetAdpterMonitor();
}  // namespace KWHWInfo

class OUTSIDE_API CBaseFunc {
 public:
  // Narrow text to wide: UTF-8 when it is valid UTF-8, else GB18030 (a superset of GBK and
  // GB2312); bytes that are neither become U+FFFD.
  static std::wstring AtoW(const std::string& text);
};

// GB18030 text (a superset of GB2312) to a new wide text that the caller frees with
// delete[]. False with out null when text is null or not valid GB18030.
OUTSIDE_API bool GB2312ToUnicode(const char* text, wchar_t*& out);

namespace WINDOW_POS {
struct POS_INFO {
  BYTE bSaved;      // non-zero: a position was saved
  BYTE bMaximized;  // non-zero: the window was maximised
  int32_t nDPI;     // the DPI at saving
  RECT rcWindow;    // the window's rectangle in screen coordinates
};
// Whether the main window's position is remembered: the user's general configuration
// [WINDOW_POS] RememberMainWindowPos, "false" turns it off.
OUTSIDE_API bool IsMainWindowPosRember();
// This program's saved position; bSaved 0 when there is none.
OUTSIDE_API POS_INFO GetMainWindowSavedPos();
// Saves the window's rectangle with the flag and DPI for this program. A maximised window
// keeps the rectangle saved before, so that it is restored to its normal place.
OUTSIDE_API void SaveMainWindowPos(HWND window, bool maximized, int dpi);
}  // namespace WINDOW_POS

namespace ProcessCostInfo {
// True with the check interval when config\ProcessCost.ini [ProcessCost] CheckMinutes is a
// number above 0. sysInfo is not used.
OUTSIDE_API bool CheckCostConfigExist(int& minutes, void* sysInfo = nullptr);
// Checks the process's memory, threads and open handles (from /proc) against the limits of
// config\ProcessCost.ini (MaxMemoryMB, MaxThreads, MaxHandles; 0 or absent: no limit) and
// records the values and the verdict; a process over a limit is also logged.
OUTSIDE_API void IsExeCostInfoLegal(DWORD processId, HWND window);
}  // namespace ProcessCostInfo

namespace QBridgeInterface {
// Whether the Qt layer may be loaded into this process; installQtApp and runQtApp refuse
// when not.
OUTSIDE_API void setQtModuleState(bool allowed);
// Loads QLinkCore.dll from the program folder (by its full path, never by a search) and calls
// its initQtApp with the application: true when that answered 0. A missing library or export
// is logged and gives false.
OUTSIDE_API bool installQtApp(CWinApp* app);
// QLinkCore's runQtApp with the application: its result, or -1 when it cannot be called or
// the Qt layer is not allowed.
OUTSIDE_API int runQtApp(void* app);
}  // namespace QBridgeInterface
