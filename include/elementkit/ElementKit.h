// ElementKit (ElementKit.dll): the outside element library as the stock comparison uses it:
// the business log, the modal tip, whether a comparison dialog shows, the notified-window
// manager (WndToBeNotified.h), the texts of stocks and the keyboard search record
// (KeyboardItemInfo.h). Every call on the GUI thread, except WriteBusCommonLog (any thread).
#pragma once

#include "OutsideExport.h"
#include "datahub/StkPer.h"
#include "elementkit/KeyboardItemInfo.h"
#include "elementkit/WndToBeNotified.h"
#include "platform/mfc/mfc_string.h"
#include "platform/win32/types.h"

// Appends one UTF-8 line "<yyyy-MM-dd hh:mm:ss.zzz> <lead> <text>" to Logs\BusCommon.log of
// the program folder, the text made from the wide printf-style format by Windows rules (%s a
// wide text). Only `format` is a format: the lead and the arguments are written as they are,
// "%s" in them included. Line ends and other control characters are written escaped ("\n"),
// so one call is one line. A failed write is dropped.
OUTSIDE_API void WriteBusCommonLog(const wchar_t* lead, const wchar_t* format, ...);

// The icon of a tip.
enum KW_CUSTOM_TIP_ICON_TYPE {
  KW_CUSTOM_TIP_ICON_NONE = 0,
  KW_CUSTOM_TIP_ICON_INFORMATION = 1,
  KW_CUSTOM_TIP_ICON_WARNING = 2,
  KW_CUSTOM_TIP_ICON_ERROR = 3,
};

// A modal tip with the text, the title and an OK button over `parent` (MessageBoxW, so
// PLATFORM_MESSAGEBOX_SCRIPT answers it in tests); the box's answer (IDOK).
OUTSIDE_API int DoModalCustomTipDlg(const CStringW& text, const CStringW& title, HWND parent,
                                    KW_CUSTOM_TIP_ICON_TYPE icon);

// Whether a stock comparison dialog shows: a visible top-level widget that inherits
// "CStocksPKDlg".
OUTSIDE_API bool StockPKDialogShowing();

// The stock's display name, read from the record's 32-byte name field (GB18030); empty for
// null or a name that does not read.
OUTSIDE_API CStringW GetStkName(const STK_PER* stock);
// A Shanghai or Shenzhen A share, by the centre's one rule (CDataComFun::IsAGu).
OUTSIDE_API bool IsAGu(const STK_PER* stock);
OUTSIDE_API bool IsAGu(int market, const wchar_t* code);
// The suffix of the stock's security code: "BJ" for a Beijing A share, else "SH" for market
// 1 and "SZ" for market 0; empty for any other market.
OUTSIDE_API CStringW GetStringByStock(unsigned char market, const wchar_t* code);
// The text escaped for a URL by the rule of the report requests' escapeUrl: UTF-8 bytes other
// than A-Z a-z 0-9 ! ' ( ) * - . / : _ ~ % as "%xx" (lower-case hex); empty when the result
// and its terminator need more than `maxLength` characters. `flags` other than 0 act as 0.
OUTSIDE_API CStringW URLEncode(const wchar_t* text, int maxLength, int flags);
