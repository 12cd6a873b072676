// The user's general configuration store and the program's configuration type.
#include <string>

#include "MiscKit.h"
#include "text/TrimBlanks.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "platform/win32.h"

namespace GeneralConfigOper {

// Returns 1 and fills value only when the key is listed in the section of the user's
// GeneralConfig.ini, compared without regard to case. A key stored with an empty value therefore
// still returns 1. A null section or key, an empty state-file path, an absent key or an exception
// all return 0 and leave value as it was.
int GetGeneralConfig(LPCWSTR section, LPCWSTR key, std::wstring& value) {
  try {
    if (!section || !key) return 0;
    std::wstring file = misckit::UserStateFile(L"GeneralConfig.ini");
    if (file.empty()) return 0;
    bool present = false;
    for (const std::wstring& name : misckit::IniKeyNames(file, section))
      present = present || win32::EqualsNoCase(name, key);
    if (!present) return 0;
    value = misckit::IniText(file, section, key);
    return 1;
  } catch (...) {
    return 0;
  }
}

int SetGeneralConfig(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  try {
    if (!section || !key) return 0;
    std::wstring file = misckit::UserStateFile(L"GeneralConfig.ini");
    if (file.empty()) return 0;
    // A failed store is logged with the system error code and returns 0.
    if (WritePrivateProfileStringW(section, key, value, file.c_str())) return 1;
    misckit::LogLine(win32::FormatW(L"cannot store [%s] %s in %s, error %u", section, key, file.c_str(),
                                    static_cast<unsigned>(GetLastError())));
    return 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace GeneralConfigOper

ModulePath::APP_CONFIG_TYPE ModulePath::m_eAppConfigType = ModulePath::APP_CONFIG_QUOTE;

void ModulePath::SetAppConfigType(int type) {
  // Any value other than APP_CONFIG_TRADE, including values outside the enumeration, becomes
  // APP_CONFIG_QUOTE.
  m_eAppConfigType = type == APP_CONFIG_TRADE ? APP_CONFIG_TRADE : APP_CONFIG_QUOTE;
}

// Gives 1 when liveupdatecfg.ini is missing, when TRADE_BIN_FILE holds more than blanks, or on an
// exception. It gives 0 only when the file exists and that key is empty or blank.
int ModulePath::GetTradeAppType() {
  try {
    std::wstring file = misckit::InstallationFile(L"config\\liveupdatecfg.ini");
    if (!PathFileExistsW(file.c_str())) {
      misckit::LogLine(L"no " + file + L"; taken as a full installation");
      return 1;
    }
    // A trade-only installation names no trade client beside its one client program.
    return TrimBlanks(misckit::IniText(file, L"LIVEUPDATE_CFG", L"TRADE_BIN_FILE")).empty() ? 0 : 1;
  } catch (...) {
    return 1;
  }
}
