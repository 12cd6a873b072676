// The market-data centre's settings: config\datahub\datahub.ini of the installation, read
// once when the centre is made, and what a host or test changes later through
// CDataHubControl (the market date, the user, system integers, a pinned server time).
//
//   [url]       datahub_domain_name (the report API's base URL), quote_feed (the quote
//               stream's URL); any key is answered by GetUrlConfig
//   [datahub]   push_interval_ms (0..60000, default 300), http_timeout_ms (1..600000, default
//               15000), http_max_body_bytes (1..1073741824, default 8388608), logon_uid,
//               market_date (yyyymmdd; empty: the server time's local date), server_time
//               (seconds since 1970; empty: the clock)
//   [system]    system configuration integers; only keys present count as configured
//
// A value that does not read is logged and its default kept. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace datahub {

// The limits of one report request.
struct CHttpLimits {
  long timeoutMs = 15000;
  long long maxBodyBytes = 8LL << 20;
};

class CSettings {
 public:
  void Load(const std::wstring& iniPath);

  // The [url] value of the key (compared without case); empty when absent.
  std::wstring Url(const std::wstring& key) const;
  int PushIntervalMs() const;
  CHttpLimits HttpLimits() const;

  std::string LogonUid() const;
  void SetLogonUid(const std::string& uid);
  // yyyymmdd; 0 when none is set (the caller then takes the server time's date).
  int MarketDate() const;
  void SetMarketDate(int date);
  // True with the pinned server time; false when the clock answers.
  bool PinnedServerTime(long long& seconds) const;
  // A negative time unpins.
  void PinServerTime(long long seconds);
  // True with the value only when the key (compared without case) is configured.
  bool SysInt(const std::wstring& key, int& value) const;
  void SetSysInt(const std::wstring& key, int value);

 private:
  mutable std::mutex m_lock;
  std::map<std::wstring, std::wstring> m_urls;  // keys lower-cased
  std::map<std::wstring, int> m_sysInts;        // keys lower-cased
  int m_pushIntervalMs = 300;
  CHttpLimits m_limits;
  std::string m_logonUid;
  int m_marketDate = 0;
  bool m_serverTimePinned = false;
  long long m_serverTime = 0;
};

}  // namespace datahub
