/*
 * Decides whether this machine uses the new core by comparing its own number, kept as SwitchRatio
 * in config\NewCefLocalConfig.ini, with a limit from the last user's commonConfig.view.txt.
 * QueryLastUserRightDirPath follows lastuser.ini, then userrightcfg.ini, then path.ini to the
 * user's workspace folder, and GetRemoteRatioValue reads "NotXPSysUseNewCef" there, with 100 on
 * any failure. ShowUseNewCoreBySwitchRatio reads the number, retrying while the file is busy; when
 * none is stored it draws one from 1 to 100, writes it and reads it back. The new core is chosen
 * when number <= limit.
 */
#include "browser/loader/CoreChoice.h"

#include <random>

#include "MiscKit.h"
#include "browser/loader/CommonConfig.h"
#include "browser/loader/LoaderLog.h"
#include "browser/loader/LoaderPaths.h"
#include "browser/loader/LockedFileRead.h"
#include "platform/win32.h"

namespace kwloader {
namespace {

constexpr DWORD kIniBuffer = 260;
const wchar_t kSection[] = L"CefSettings";
const wchar_t kKey[] = L"SwitchRatio";

// A private-profile text read into the 260-character buffer the settings files are read
// with; false (logged) when the value filled the buffer, so it may have been cut.
bool ReadProfileText(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, const std::wstring& file,
                     std::wstring& text) {
  wchar_t buffer[kIniBuffer] = {};
  DWORD length = GetPrivateProfileStringW(section, key, fallback, buffer, kIniBuffer, file.c_str());
  text = buffer;
  // The return value excludes the terminator, and a cut-off value returns buffer size minus one,
  // so the check accepts up to 258 characters: length 258 gives 259 < 260, true; 259 gives 260,
  // false. `text` is filled either way.
  if (length + 1 < kIniBuffer) return true;
  Log(LogChannel::kLoader, L"[QueryLastUserRightDirPath] Value of [%s] %s in %s fills its buffer, not used as a path.",
      section, key, file.c_str());
  return false;
}

// The SwitchRatio read, again while another process holds the file.
IniReadResult ReadSwitchRatio(const std::wstring& ini, std::wstring& text) {
  // The result starts as kBusy, so if no attempt runs the caller sees a busy file.
  IniReadResult result = IniReadResult::kBusy;
  for (int attempt = 1; attempt <= kBusyRetry.attempts; ++attempt) {
    result = ReadIniValueLockedResult(ini, kSection, kKey, text);
    if (result != IniReadResult::kBusy) break;
    // The error is saved before logging and sleeping and restored afterwards, so Unreadable
    // reports the read's own error code.
    const DWORD error = GetLastError();
    Log(LogChannel::kLoader, L"[ShowUseNewCoreBySwitchRatio] %s is busy, Error code: %d, read %d of %d.", ini.c_str(),
        error, attempt, kBusyRetry.attempts);
    if (attempt < kBusyRetry.attempts) Sleep(static_cast<DWORD>(kBusyRetry.waitMilliseconds));
    SetLastError(error);
  }
  return result;
}

bool Decide(const std::wstring& text, int limit) {
  // _wtoi turns text with no leading digits into 0, which passes any limit of 0 or more. For
  // example, "37" with limit 50 is true and with limit 30 is false. The default limit of 100
  // admits every drawn number, 1 to 100, and a limit of 0 admits none of them.
  int number = _wtoi(text.c_str());
  Log(LogChannel::kLoader, L"Now nSysSwitch: %d， First Read, Limit SwitchRatio: %d ", number, limit);
  return number <= limit;
}

// No number was read, and not for want of one: nothing is drawn.
bool Unreadable(const std::wstring& ini, IniReadResult result) {
  // Busy after every retry, or unable to open: the old core is kept and nothing is drawn or
  // written.
  Log(LogChannel::kLoader, L"[ShowUseNewCoreBySwitchRatio] Failed to read %s (%s), Error code: %d", ini.c_str(),
      result == IniReadResult::kBusy ? L"busy" : L"cannot open", GetLastError());
  return false;
}

}  // namespace

std::wstring QueryLastUserRightDirPath() {
  std::wstring base = FolderOf(ModuleFileName());
  const std::wstring old = base;
  if (RemoveNewCefEngineEnding(base))
    Log(LogChannel::kLoader, L"Cur Dir is %s, Fixed Cur Dir is: %s", old.c_str(), base.c_str());

  // The trade configuration returns its folder at once, without reading any ini file or checking
  // that the folder exists.
  if (ModulePath::m_eAppConfigType == ModulePath::APP_CONFIG_TRADE) {
    std::wstring trade = CombinePath(base, L"tradeConfig");
    Log(LogChannel::kLoader, L"[QueryLastUserRightDirPath] Now is In TradeOnly Dir: %s", trade.c_str());
    return trade;
  }

  const std::wstring users = CombinePath(base, L".\\config\\User");
  // A missing User folder is only logged, and the read that follows then yields the fallback name
  // "guest".
  if (!PathFileExistsW(users.c_str()))
    Log(LogChannel::kLoader, L"[QueryLastUserRightDirPath] Failed to get lastUser.ini: %s, Error code: %d",
        users.c_str(), GetLastError());
  std::wstring name;
  const bool nameUsable = ReadProfileText(L"config", L"name", L"guest", users + L"\\lastuser.ini", name);

  std::wstring scheme = L"default";
  // A name that filled its buffer is not used in a path, and the scheme stays "default".
  if (nameUsable) {
    const std::wstring rights = CombinePath(CombinePath(users, name), L".\\userrightcfg.ini");
    if (!PathFileExistsW(rights.c_str()))
      Log(LogChannel::kLoader, L"[QueryLastUserRightDirPath] Failed to get userrightcfg.ini, Error code: %d",
          GetLastError());
    ReadProfileText(L"config", L"pathname", L"default", rights, scheme);
  }

  const std::wstring paths = CombinePath(base, L".\\Config\\Template\\path.ini");
  // Without path.ini the result is empty, and GetRemoteRatioValue then uses 100.
  if (!PathFileExistsW(paths.c_str())) {
    Log(LogChannel::kLoader, L"[QueryLastUserRightDirPath] Failed to get path.ini, Error code: %d", GetLastError());
    return std::wstring();
  }
  std::wstring workspace;
  // The workspace defaults to config\Template\free and is taken relative to the program folder.
  if (!ReadProfileText(scheme.c_str(), L"workspace", L"config\\Template\\free", paths, workspace))
    return std::wstring();
  const std::wstring result = CombinePath(base, workspace);
  Log(LogChannel::kLoader, L"[QueryLastUserRightDirPath] Cur Dir is: %s", result.c_str());
  return result;
}

int GetRemoteRatioValue() {
  const std::wstring folder = QueryLastUserRightDirPath();
  if (folder.empty()) {
    Log(LogChannel::kLoader, L"[GetRemoteRatioValue] strCurUserRightDir is Empty。Decide to Use DefauleSwitchRatio.");
    return 100;
  }
  const std::wstring file = folder + L"\\commonConfig.view.txt";
  if (!PathFileExistsW(file.c_str())) {
    Log(LogChannel::kLoader, L"[GetRemoteRatioValue] Failed to get %s, Error code: %d", file.c_str(), GetLastError());
    return 100;
  }
  // An empty result counts as a failure, whether the read failed or the file is empty.
  const std::string text = SafeFileIO(file);
  if (text.empty()) {
    Log(LogChannel::kLoader, L"[GetRemoteRatioValue] Failed to read %s, Error code: %d", file.c_str(), GetLastError());
    return 100;
  }
  int limit = 100;
  // The size check keeps the cast to int from overflowing the length argument.
  if (text.size() > static_cast<size_t>(INT32_MAX) ||
      !ParseCommonConfigEx(text.data(), static_cast<int>(text.size()), "NotXPSysUseNewCef", limit)) {
    Log(LogChannel::kLoader, L"[GetRemoteRatioValue] Failed to parse %s", file.c_str());
    return 100;
  }
  return limit;
}

// Rejection sampling: 4294967200 is the largest multiple of 100 not above 2^32. Draws below it
// give each remainder 0 to 99 equally often, and the 96 draws above it are retried. The result
// lies in 1 to 100.
int DrawMachineNumber() {
  std::random_device source;
  std::mt19937 twister(source());
  for (;;) {
    const uint32_t draw = twister();
    if (draw < 4294967200u) return static_cast<int>(draw % 100u) + 1;
  }
}

bool ShowUseNewCoreBySwitchRatio(int limit) {
  // This uses the current folder, not the module's folder that QueryLastUserRightDirPath uses,
  // with a trailing NewCefEngine removed.
  std::wstring folder = CurrentDirectory();
  if (folder.empty()) {
    Log(LogChannel::kLoader, L"Failed to get cur dir, Error code: %d", GetLastError());
    return false;
  }
  RemoveNewCefEngineEnding(folder);
  const std::wstring ini = folder + L"\\config\\NewCefLocalConfig.ini";
  Log(LogChannel::kLoader, L"[ShowUseNewCoreBySwitchRatio] Now Cur Dir Path is: %s", ini.c_str());

  std::wstring text;
  IniReadResult read = ReadSwitchRatio(ini, text);
  // An empty first read is tried once more, so a number that another process writes in between is
  // used instead of drawing a new one.
  if (read == IniReadResult::kEmpty) read = ReadSwitchRatio(ini, text);
  if (read == IniReadResult::kValue) return Decide(text, limit);
  if (read != IniReadResult::kEmpty) return Unreadable(ini, read);

  // The file was read and holds no number: draw one. The write is not made under the lock
  // (the writer's own lock would wait on ours).
  const std::wstring number = std::to_wstring(DrawMachineNumber());
  // If the write fails the old core is kept, and the system's message text is logged with the
  // code.
  if (!WritePrivateProfileStringW(kSection, kKey, number.c_str(), ini.c_str())) {
    const DWORD error = GetLastError();
    Log(LogChannel::kSafeFileIO, L"[SafeFileIO] Failed to write config: %s, Error Code: %d, Error Text: %s",
        ini.c_str(), error, SystemMessageText(error).c_str());
    return false;
  }
  Log(LogChannel::kSafeFileIO, L"[SafeFileIO] Successful to write, FilePath: %s, Section:%s, Key: %s, Value: %s",
      ini.c_str(), kSection, kKey, number.c_str());
  // Another process may have written its own number meanwhile: the value read back is used.
  read = ReadSwitchRatio(ini, text);
  // If the value is still empty after a successful write, the result is false, the old core.
  if (read == IniReadResult::kValue) return Decide(text, limit);
  return read == IniReadResult::kEmpty ? false : Unreadable(ini, read);
}

}  // namespace kwloader
