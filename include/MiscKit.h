// MiscKit (MiscKit.dll): the maker's utility library as the shells and the browser libraries
// call it: its non-GUI part first, then its GUI part (QZDPI scaling, CQZPalette, CLightCanvas,
// CFrameCenter).
//
// Files it works with: the user's state lives in MISCKIT_USER_DIR, else ~/.config/misckit (a
// folder of the user's only, 0700; another owner, a link or a folder open to others is
// refused): GeneralConfig.ini, ProcessRecords.ini, WindowPos.ini. The installation's files
// are read from the program folder: orb7_filelist.lst, config\ClearDataNotice.txt,
// config\RemoteConfig.ini (tradeConfig\ for the trade client), config\ProcessCost.ini,
// config\liveupdatecfg.ini, QLinkCore.dll, and Palette.ini of the configuration folder
// ("config", or "tradeConfig" for the trade configuration). Errors are logged on the LogKit
// channel "MiscKit".
#pragma once

#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "CUnknown.h"
#include "OutsideExport.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

struct HBITMAP__;
typedef HBITMAP__* HBITMAP;

class CWinApp;

namespace QZDPI {
// Non-zero: the process is system-DPI-aware (always here: Qt scales by the screen).
OUTSIDE_API int IsSystemAware();
// Makes the process DPI-aware; noted only.
OUTSIDE_API void SetDPIAware();
// Sets the process's DPI awareness (0 unaware); noted only.
OUTSIDE_API void SetDPIAwareness(int awareness);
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
// QLinkCore's setQDialogParam and showQDialog: the dialog of the environment's dialog factory
// for (type, parent window) takes the parameter, which it reads during the call / shows. The
// answer, or false when they cannot be called or the Qt layer is not allowed.
OUTSIDE_API bool setQDialogParam(int type, HWND parent, const void* param);
OUTSIDE_API bool showQDialog(int type, HWND parent);
}  // namespace QBridgeInterface

// ---- The GUI part ----

namespace QZDPI {
// The logical DPI of the primary screen (96 = 100 %) on the nearest of the scale steps Windows
// offers (96, 120, 144, 168, 192, ...: 25 % apart, never below 100 %), 96 without a screen.
// MISCKIT_DPI, when it holds a number from 48 to 960, answers instead for every screen, as it
// is (tests set it).
OUTSIDE_API int GetMainMonitorDPI();
// The logical DPI of the screen that shows the window, on the same steps; the primary screen's
// for a window without a widget or a null one. MISCKIT_DPI as above.
OUTSIDE_API int GetDPIofMonitorFromWindow(HWND window);
// value x dpi / 96, rounded half away from zero as MulDiv rounds: 310 at 120 DPI is 388,
// -310 is -388.
OUTSIDE_API int Scale(int dpi, int value);
}  // namespace QZDPI

// A colour palette of the client: the section [Quote] or [Trade] of Palette.ini in the
// configuration folder, read when the palette is made. Keys are compared without case;
// values are "#RRGGBB" or "R,G,B" (decimal). A value of another form is logged and left out.
class OUTSIDE_API CQZPalette : public CUnknown {
 public:
  enum PALETTE_KIND { PALETTE_QUOTE = 0, PALETTE_TRADE = 1 };
  explicit CQZPalette(PALETTE_KIND kind);
  ~CQZPalette() override;

  PALETTE_KIND GetKind() const { return m_kind; }
  // The colour under key, or `fallback` when the palette has none.
  COLORREF GetColor(LPCWSTR key, COLORREF fallback = 0) const;

 private:
  PALETTE_KIND m_kind;
  std::map<std::wstring, COLORREF> m_colors;  // by lower-case key
};

// Light drawing on a device context. Coordinates are the context's pixels; the DPI given
// scales line widths only (one pixel at 96 DPI, two at 192).
class OUTSIDE_API CLightCanvas {
 public:
  CLightCanvas(HDC dc, int dpi);

  // The colour value that draws nothing.
  static const COLORREF NO_COLOR = 0xFFFFFFFF;

  // Fills the rectangle with `fill` and draws its border inside it with `border`; either
  // may be NO_COLOR.
  void DrawRect(const RECT& rect, COLORREF fill, COLORREF border);
  // Draws the bitmap into (x, y, cx, cy): stretched to that size when `stretch` is set, else
  // at its own size, cut to the rectangle. Pixels of `keyColor` stay transparent (NO_COLOR:
  // none do).
  void DrawBitmap(int x, int y, int cx, int cy, HBITMAP bitmap, COLORREF keyColor, BOOL stretch);

 private:
  HDC m_dc;
  int m_dpi;
};

// The process's frame centre: routes messages to the windows that registered for them, and
// writes file lists with their MD5s.
class OUTSIDE_API CFrameCenter : public CUnknown {
 public:
  // The process-wide instance (never null); it lives as long as the process.
  static CFrameCenter* GetInstance();

  // The message, posted through PostFrameMessage, reaches the window; a pair registers once.
  // False for a null window or one that does not exist.
  BOOL RegisterMessage(UINT message, HWND window);
  BOOL UnregisterMessage(UINT message, HWND window);
  // Posts the message to every window registered for it that still exists (windows that
  // have ended are forgotten); the number of windows posted to.
  int PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // One line per path, in the order given: the path, a tab and the lower-case MD5 of the
  // file's content (empty when the file cannot be read). `list` gets the lines; when
  // `writeFile` is non-zero they are also written, UTF-8, one per line, to the file named by
  // `fileName` in the program folder ("\finfo.txt" and "finfo.txt" both name the program
  // folder's finfo.txt). A name with a folder part is refused: false, nothing written.
  static BOOL MakeFileHashList(const std::vector<std::wstring>& paths, int writeFile, LPCWSTR fileName,
                               std::vector<std::wstring>& list);

 private:
  CFrameCenter() = default;
};
