/*
 * Reads EnvKit.ini's [EnvKit] section into a CSettings and gives EnvKit's parts their log line and
 * configuration paths. ReadSettings finds the file through ConfigurationFile. Text fetches each
 * key in a way that tells an absent key from a present one, and ReadNumber, ReadList or
 * ReadAddress then checks it, with numbers going through Trim and ParseNumber. A reader writes its
 * field only when the whole value reads, so the CSettings defaults stand for a missing file, a
 * missing key or a bad value, and each bad value is logged through LogLine.
 */
#include "outside/envkit/EnvKitSupport.h"

#include <cwctype>
#include <vector>

#include "LogKit.h"
#include "MiscKit.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace envkit {
namespace {

// Strips only spaces and tabs at both ends, so "  12 " gives "12"; a text of nothing but those
// becomes empty.
std::wstring Trim(const std::wstring& text) {
  size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::wstring Text(const std::wstring& file, const wchar_t* key) {
  wchar_t buffer[1024];
  // The default \x01 comes back when the key or the file is absent, so callers compare with it to
  // tell a missing key from one set to an empty value.
  GetPrivateProfileStringW(L"EnvKit", key, L"\x01", buffer, 1024, file.c_str());
  return buffer;
}

// The key's value as a number in [low, high]; `value` is left as it was when the key is
// absent, and when the value does not read (logged).
template <class T>
void ReadNumber(const std::wstring& file, const wchar_t* key, long long low, long long high, T& value) {
  std::wstring text = Text(file, key);
  // An absent key keeps the default and logs nothing.
  if (text == L"\x01") return;
  long long number = 0;
  // The range check comes before the cast, so the narrowing into an int, bool or BYTE field cannot
  // wrap: for ToolHeight, "0x40" reads as 64 and is kept, while "250" is logged and 30 stays.
  if (ParseNumber(Trim(text), number) && number >= low && number <= high) {
    value = static_cast<T>(number);
    return;
  }
  LogLine(std::wstring(L"EnvKit.ini: ") + key + L" is not a number from " + std::to_wstring(low) + L" to " +
          std::to_wstring(high) + L": " + text);
}

// A comma-separated list of numbers in [low, high]; the whole list is kept as it was when
// any item does not read (logged).
template <class T>
void ReadList(const std::wstring& file, const wchar_t* key, long long low, long long high, std::set<T>& values) {
  std::wstring text = Text(file, key);
  if (text == L"\x01") return;
  // Items go into a separate set first, so a bad item leaves the old list whole.
  std::set<T> read;
  size_t start = 0;
  // The <= gives one more pass after the last comma, so the final item is read; empty items are
  // skipped, so "1, 3,,7," gives {1, 3, 7}, and a key set to nothing gives an empty set that
  // replaces the default.
  while (start <= text.size()) {
    size_t end = text.find(L',', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring item = Trim(text.substr(start, end - start));
    long long number = 0;
    if (!item.empty()) {
      if (!ParseNumber(item, number) || number < low || number > high) {
        LogLine(std::wstring(L"EnvKit.ini: ") + key + L" holds an item that is not a number from " +
                std::to_wstring(low) + L" to " + std::to_wstring(high) + L": " + text);
        return;
      }
      read.insert(static_cast<T>(number));
    }
    start = end + 1;
  }
  values = read;
}

}  // namespace

// Opens the EnvKit runtime logger for each line and releases it after writing, so no logger is
// held between calls.
void LogLine(const std::wstring& text) {
  LightLogger::CLogger* logger = LightLogger::CLogger::GetLogger(L"EnvKit", LightLogger::LIGHT_LOG_FILE_RUNTIME);
  logger->WriteLogLine(text.c_str(), LightLogger::kDefaultLogLevel);
  logger->Release();
}

std::wstring ConfigurationFile(const wchar_t* name) {
  // The trade configuration type picks the tradeConfig folder; any other type uses config.
  const wchar_t* folder = ModulePath::m_eAppConfigType == ModulePath::APP_CONFIG_TRADE ? L"tradeConfig" : L"config";
  return outside::ProgramFolder() + L"\\" + folder + L"\\" + name;
}

bool ParseNumber(const std::wstring& text, long long& value) {
  // Hexadecimal needs "0x" or "0X" and one to eight digits (at most 10 characters) and takes no
  // sign; "0x1F" gives 31 and "0xFFFFFFFF" gives the largest, 4294967295.
  if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    if (text.size() > 10) return false;
    long long number = 0;
    for (size_t i = 2; i < text.size(); ++i) {
      wchar_t c = text[i];
      int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                  : c >= L'a' && c <= L'f' ? c - L'a' + 10
                  : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                           : -1;
      if (digit < 0) return false;
      number = number * 16 + digit;
    }
    value = number;
    return true;
  }
  // Decimal allows an optional leading minus and at most 12 characters, which keeps the value well
  // inside long long; "-" alone and "+5" fail, and "0x" with no digits falls through to here and
  // fails on the x.
  if (text.empty() || text.size() > 12) return false;
  size_t at = text[0] == L'-' ? 1 : 0;
  if (at == text.size()) return false;
  long long number = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < L'0' || text[at] > L'9') return false;
    number = number * 10 + (text[at] - L'0');
  }
  value = text[0] == L'-' ? -number : number;
  return true;
}

namespace {

// The address, when it is an http or https one: the button opens nothing else (no file, no
// program).
void ReadAddress(const std::wstring& file, const wchar_t* key, std::wstring& value) {
  std::wstring text = Trim(Text(file, key));
  if (text == L"\x01" || text.empty()) return;
  std::wstring lower = text;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
  if (lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0) {
    value = text;
    return;
  }
  LogLine(std::wstring(L"EnvKit.ini: ") + key + L" is not an http or https address: " + text);
}

}  // namespace

// Keys are read one by one over the CSettings defaults; a missing file leaves every default.
CSettings ReadSettings() {
  CSettings settings;
  std::wstring file = ConfigurationFile(L"EnvKit.ini");
  ReadNumber(file, L"InitResult", 0, 1, settings.initResult);
  ReadList(file, L"Bars", 0, 100, settings.bars);
  ReadList(file, L"HandledMessages", 0, 0xFFFF, settings.handledMessages);
  ReadNumber(file, L"InputHookGate", 0, 1, settings.inputHookGate);
  ReadNumber(file, L"ConfigOperator", 0, 1, settings.configOperator);
  ReadNumber(file, L"RemoteConfigLoaded", 0, 1, settings.remoteConfigLoaded);
  ReadNumber(file, L"SkipFrameBorder", 0, 1, settings.skipFrameBorder);
  ReadNumber(file, L"StartHidden", 0, 1, settings.startHidden);
  ReadAddress(file, L"HomePage", settings.homePage);
  // PkStock is taken trimmed, as written, with no check of its form; an empty value keeps the
  // default.
  std::wstring stock = Trim(Text(file, L"PkStock"));
  if (stock != L"\x01" && !stock.empty()) settings.pkStock = stock;
  ReadNumber(file, L"ToolHeight", 0, 200, settings.toolHeight);
  return settings;
}

}  // namespace envkit
