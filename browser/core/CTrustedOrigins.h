// Who may call the host through the page objects. The URL the engine gives for the calling
// page decides, never anything the page sends: a page is trusted when its origin is the
// origin of a URL the host itself gave the browser window (at its creation, by a load or a
// retried load), or when it is a file below the core's "html" folder. One set serves a
// browser window and the popups opened from it.
//   host gave http://127.0.0.1:8080/a.html  ->  http://127.0.0.1:8080/b.html trusted,
//   http://localhost:8080/ and https://127.0.0.1:8080/ not
#pragma once

#include <QUrl>

#include <mutex>
#include <set>
#include <string>

#include "KWBrowserCoreExport.h"

class KWBROWSERCORE_API CTrustedOrigins {
 public:
  // The origin of a URL the host gave the window; a file URL trusts that one file only.
  void AddHostUrl(const QUrl& url);
  bool IsTrusted(const QUrl& url) const;

  // "scheme://host:port" with the scheme's default port filled in and the host in lower
  // case; empty for URLs without a host (file, data, about).
  static std::wstring OriginOf(const QUrl& url);
  // True for a file inside the core's "html" folder (links and ".." resolved first).
  static bool IsInstallationPage(const QUrl& url);

 private:
  static std::wstring FileKeyOf(const QUrl& url);

  mutable std::mutex m_lock;
  std::set<std::wstring> m_origins;
};
