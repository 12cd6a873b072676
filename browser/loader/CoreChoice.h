// The two numbers of the browser core choice. This machine's number, 1 to 100, is drawn once
// and kept in config\NewCefLocalConfig.ini of the program folder ([CefSettings] SwitchRatio),
// a file shared by every client process of the machine. The limit is the share of machines
// in per cent that take the new core, read from "NotXPSysUseNewCef" of
// commonConfig.view.txt in the last user's workspace folder (100 when it cannot be read).
// The new core is taken when the number is less than or equal to the limit.
#pragma once

#include <cstdint>
#include <string>

namespace kwloader {

// The last user's workspace folder: the program folder's "tradeConfig" in the trade-only
// layout, else found through config\User\lastuser.ini, the user's userrightcfg.ini and
// Config\Template\path.ini; empty when path.ini is missing or names an unusable folder.
std::wstring QueryLastUserRightDirPath();

// The limit, 100 when it cannot be read.
int GetRemoteRatioValue();

// True when this machine's number is less than or equal to the limit. The number is read
// from the INI file; when the file was read and holds none, one is drawn, written and read
// back, and the value read back is used (another process may have written its own
// meanwhile). A file that stays busy is not a missing number: nothing is drawn, the result is
// false. False too when no number can be read after drawing, or the current folder is unknown.
bool ShowUseNewCoreBySwitchRatio(int limit);

// A number from 1 to 100, each with equal chance: draws of a Mersenne Twister seeded from the
// system's random source; a draw of 4294967200 or more is drawn again, so that draw % 100 is
// uniform (4294967200 is a multiple of 100).
int DrawMachineNumber();

// How often a busy INI file is read before giving up, and the wait between reads.
struct CBusyRetry {
  int attempts;
  int waitMilliseconds;
};
inline constexpr CBusyRetry kBusyRetry{20, 100};

}  // namespace kwloader
