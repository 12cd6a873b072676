// The updater's HTTP client over libcurl's easy interface: a GET into text (the upgrade
// permission request), a download into a file with resume and progress posts (package
// lists, packages, the remote control file), and the proxy every transfer of the object
// uses. Transfers are synchronous; each uses its own easy handle.
#pragma once

#include <atomic>
#include <string>

#include "platform/win32.h"

typedef void CURL;

// What one transfer may take. Any server (or anyone on a plain-http leg) can answer, so
// every transfer ends: a body past maxBytes fails it (a download's file is removed), and so
// does a transfer still running after totalSeconds; a negative maxBytes is no size limit.
struct NetLimits {
  // A package transfer may run an hour at most, however slowly the server answers.
  static constexpr long kPackageSeconds = 3600;
  // Replies and files held in memory or read whole: the permission reply, package lists and
  // the remote control file.
  static constexpr long long kSmallFileBytes = 1 << 20;
  static constexpr long kSmallFileSeconds = 30;

  long long maxBytes = -1;
  long totalSeconds = kPackageSeconds;
};

// How long the client waits on a server, for every transfer of one CNet: a connection not
// made, a transfer that stalls (less than a byte a second), a range probe not answered.
struct NetTimeouts {
  long connectSeconds = 5;
  long stalledSeconds = 5;
  long probeSeconds = 5;
};

class CNet {
 public:
  explicit CNet(const NetTimeouts& timeouts = NetTimeouts());
  ~CNet() = default;
  CNet(const CNet&) = delete;
  CNet& operator=(const CNet&) = delete;

  // Reads the proxy settings file (config\LogonUserSetProxy.xml); false leaves the object
  // transferring directly.
  bool SetProxy(const std::wstring& xmlPath);

  using Limits = NetLimits;
  static constexpr long kPackageSeconds = NetLimits::kPackageSeconds;
  static NetLimits SmallFile() { return NetLimits{NetLimits::kSmallFileBytes, NetLimits::kSmallFileSeconds}; }

  // GET; on success the body replaces `body`. A non-zero *cancel stops the request.
  bool RequestVersion(const std::wstring& url, std::string& body, const std::atomic<bool>* cancel = nullptr,
                      const NetLimits& limits = NetLimits{NetLimits::kSmallFileBytes, NetLimits::kSmallFileSeconds});

  // Writes the response body into `path`. `resume` asks to continue the file and comes back
  // false when the transfer started from byte 0. Progress percentages are posted to
  // `window` (PostMessageW) as (message, percent, 1); a non-zero *cancel stops the transfer.
  // maxBytes of the limits counts the whole file, resumed bytes included.
  bool Download(const std::wstring& url, const std::wstring& hostHeader, const std::wstring& path, HWND window,
                UINT message, bool& resume, const std::atomic<bool>* cancel, const NetLimits& limits = NetLimits());

  // HEAD probe: does the server announce "Accept-Ranges: bytes"?
  bool IsRangeSupported(const std::wstring& url, const std::wstring& hostHeader);

  // A PEM file of certificate authorities trusted for https in place of the system's store,
  // for every CNet of the process (private servers, tests). Empty: the environment's
  // SSL_CERT_FILE when set, else the system store.
  static void SetCaFile(const std::wstring& path);

  int LastHttpStatus() const { return m_lastHttpStatus; }

 private:
  void ApplyProxy(CURL* curl) const;
  static void ApplyRedirectRules(CURL* curl, const std::string& url);
  static void LogFinalAddress(CURL* curl, const char* where, const std::string& url);
  static void ApplyTls(CURL* curl);
  void LogProxy() const;
  void SetTransferBasics(CURL* curl, const NetLimits& limits) const;

  NetTimeouts m_timeouts;
  int m_proxyType = -1;  // -1 none, 0 HTTP, 4 SOCKS4, 5 SOCKS5 (libcurl's kinds)
  std::wstring m_proxyAddress;
  std::wstring m_proxyCredentials;
  int m_lastHttpStatus = 0;
};
