// What the tool bar's buttons do, for the main frame they belong to (UI thread).
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace envkit {

// The page in a browser window inside an MDI child of the frame, maximised, titled by the
// page; when that child is open already it comes forward instead. Nothing for an empty address.
void OpenHomePage(HWND frame, const std::wstring& address);
// The stock PK dialog for the stock ("600000.SH") by the hosts' road through MiscKit's Qt bridge:
// setQDialogParam (type 1, the frame, a CPackager<_STOCK_DEFINE>), then showQDialog. The
// environment gets its market-data centre and dialog factory from their modules first.
void OpenStockPk(HWND frame, const std::wstring& stock);

}  // namespace envkit
