/*
 * Load fills the maps and values from the INI file through the Win32 profile functions, keeping
 * defaults for absent or unreadable entries. Every getter and setter then works under m_lock, so
 * reads and later changes may come from any thread.
 */
#include "outside/datahub/DataHubSettings.h"

#include <cwctype>
#include <vector>

#include "outside/datahub/DataHubSupport.h"
#include "platform/win32.h"

namespace datahub {
namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// The key names of a section.
std::vector<std::wstring> KeyNames(const std::wstring& file, const wchar_t* section) {
  // Names come back as a string list ending in two nulls. When the buffer is too small, the copied
  // count is its size minus 2, so 4094 of 4096 doubles it to 8192 and the read is retried.
  std::vector<wchar_t> buffer(4096);
  for (;;) {
    DWORD copied =
        GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    if (copied + 2 < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::wstring> names;
  // Stops at the empty string that ends the list.
  for (const wchar_t* p = buffer.data(); *p; p += wcslen(p) + 1) names.emplace_back(p);
  return names;
}

// The key's value; "\x01" when the key is absent.
std::wstring Value(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    DWORD copied =
        GetPrivateProfileStringW(section, key, L"\x01", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    // For a single value, truncation reports size minus 1, so only a shorter count is a complete
    // value.
    if (copied + 1 < buffer.size()) return std::wstring(buffer.data(), copied);
    buffer.resize(buffer.size() * 2);
  }
}

// A decimal integer (optional sign) and nothing else.
bool ParseInteger(const std::wstring& text, long long& value) {
  if (text.empty()) return false;
  size_t i = (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
  // Rejects a lone sign and more than 18 digits, even leading zeros; "-0012" reads as -12.
  if (i == text.size() || text.size() - i > 18) return false;  // 18 digits cannot overflow
  long long number = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    number = number * 10 + (text[i] - L'0');
  }
  value = text[0] == L'-' ? -number : number;
  return true;
}

// The [datahub] key as a number in [low, high]; `value` is kept when the key is absent or
// empty, and when it does not read (logged).
template <class T>
void ReadNumber(const std::wstring& file, const wchar_t* key, long long low, long long high, T& value) {
  std::wstring text = Value(file, L"datahub", key);
  // An empty value counts like an absent one and keeps the default, with no log line.
  if (text == L"\x01" || text.empty()) return;
  long long number = 0;
  if (ParseInteger(text, number) && number >= low && number <= high) {
    value = static_cast<T>(number);
    return;
  }
  LogLine(std::wstring(L"datahub.ini: ") + key + L" is not a number from " + std::to_wstring(low) + L" to " +
          std::to_wstring(high) + L": " + text);
}

}  // namespace

void CSettings::Load(const std::wstring& iniPath) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!PathFileExistsW(iniPath.c_str())) LogLine(L"no settings file, defaults apply: " + iniPath);
  // Keys are lower-cased here and at lookup, so lookups ignore case.
  for (const std::wstring& key : KeyNames(iniPath, L"url")) m_urls[Lower(key)] = Value(iniPath, L"url", key.c_str());
  for (const std::wstring& key : KeyNames(iniPath, L"system")) {
    std::wstring text = Value(iniPath, L"system", key.c_str());
    long long number = 0;
    // Values outside the int range are logged and the key stays unconfigured.
    if (ParseInteger(text, number) && number >= INT32_MIN && number <= INT32_MAX)
      m_sysInts[Lower(key)] = static_cast<int>(number);
    else LogLine(L"datahub.ini: [system] " + key + L" is not an integer: " + text);
  }
  ReadNumber(iniPath, L"push_interval_ms", 0, 60000, m_pushIntervalMs);
  ReadNumber(iniPath, L"http_timeout_ms", 1, 600000, m_limits.timeoutMs);
  ReadNumber(iniPath, L"http_max_body_bytes", 1, 1LL << 30, m_limits.maxBodyBytes);
  ReadNumber(iniPath, L"market_date", 19700101, 99991231, m_marketDate);
  // -1 survives ReadNumber when the key is absent or invalid, since the range starts at 0; only a
  // valid value pins.
  long long serverTime = -1;
  ReadNumber(iniPath, L"server_time", 0, 32503680000LL, serverTime);
  if (serverTime >= 0) {
    m_serverTimePinned = true;
    m_serverTime = serverTime;
  }
  std::wstring uid = Value(iniPath, L"datahub", L"logon_uid");
  // Unlike the numbers, an empty logon_uid is taken and replaces the default.
  if (uid != L"\x01") m_logonUid = win32::WideToUtf8(uid);
}

std::wstring CSettings::Url(const std::wstring& key) const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_urls.find(Lower(key));
  return found == m_urls.end() ? std::wstring() : found->second;
}

int CSettings::PushIntervalMs() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_pushIntervalMs;
}

CHttpLimits CSettings::HttpLimits() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_limits;
}

std::string CSettings::LogonUid() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_logonUid;
}

void CSettings::SetLogonUid(const std::string& uid) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_logonUid = uid;
}

int CSettings::MarketDate() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_marketDate;
}

void CSettings::SetMarketDate(int date) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_marketDate = date;
}

bool CSettings::PinnedServerTime(long long& seconds) const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_serverTimePinned) seconds = m_serverTime;
  return m_serverTimePinned;
}

void CSettings::PinServerTime(long long seconds) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A negative time unpins and resets the stored value to 0.
  m_serverTimePinned = seconds >= 0;
  m_serverTime = seconds >= 0 ? seconds : 0;
}

bool CSettings::SysInt(const std::wstring& key, int& value) const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_sysInts.find(Lower(key));
  if (found == m_sysInts.end()) return false;
  value = found->second;
  return true;
}

void CSettings::SetSysInt(const std::wstring& key, int value) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_sysInts[Lower(key)] = value;
}

}  // namespace datahub
