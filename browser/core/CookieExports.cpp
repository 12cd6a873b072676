// The core's global cookie functions, looked up by the loader under their plain names. A
// cookie is addressed by a plain host name, to which "http://" is added. Setting and deleting
// answer at once; reading answers on a later turn of the engine's loop, by posting
// WM_BROWSER_COOKIE_RESULT to the window the caller names.
#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkCookie>
#include <QThread>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

#include "CCookieMirror.h"
#include "CookieResultRing.h"
#include "CookieText.h"
#include "KWBrowserCoreExports.h"
#include "LogToChannel.h"
#include "ReadSelectedCookiesVisitor.h"
#include "platform/win32.h"

namespace {

QUrl CookieUrl(const wchar_t* domain) { return QUrl(QStringLiteral("http://") + QString::fromStdWString(domain)); }

// A domain no URL can be built for is refused (logged); the cookie calls answer 0.
bool UsableDomain(const wchar_t* call, const wchar_t* domain) {
  if (kwcore::IsPlainCookieDomain(domain)) return true;
  LogToChannel(kCoreChannel, L"%s: the domain is not a plain host name", call);
  return false;
}

// Cookies set by the core last until 2300-05-09 00:00 UTC, for the whole host. Empty (and
// logged) when the store would not keep it as given: a name that is no RFC 6265 token (a ";"
// or "=" would make another cookie with attributes of the caller's choosing, a line end would
// be cut), or a cookie longer than the engine parses (it would be dropped without a word).
std::optional<QNetworkCookie> CookieFor(const wchar_t* domain, const wchar_t* name, const wchar_t* value) {
  const std::string utf8Name = win32::WideToUtf8(name);
  if (!kwcore::IsCookieName(utf8Name)) {
    LogToChannel(kCoreChannel, L"SetGlobalCookie: refused, the name is not a cookie name");
    return std::nullopt;
  }
  const std::string escaped = kwcore::EscapeCookieValue(value);
  if (!kwcore::IsCookieValue(escaped)) {
    LogToChannel(kCoreChannel, L"SetGlobalCookie: refused, the value is not a cookie value");
    return std::nullopt;
  }
  QNetworkCookie cookie(QByteArray::fromStdString(utf8Name), QByteArray::fromStdString(escaped));
  cookie.setDomain(QString::fromStdWString(domain));
  cookie.setPath(QStringLiteral("/"));
  cookie.setExpirationDate(QDateTime(QDate(2300, 5, 9), QTime(0, 0), Qt::UTC));
  // The line the store parses is the cookie's raw form with its attributes.
  if (static_cast<size_t>(cookie.toRawForm(QNetworkCookie::Full).size()) > kwcore::kMaxCookieLine) {
    LogToChannel(kCoreChannel, L"SetGlobalCookie: refused, the cookie is longer than %d bytes",
                 static_cast<int>(kwcore::kMaxCookieLine));
    return std::nullopt;
  }
  return cookie;
}

// The store belongs to the engine's UI thread: a call from another thread is carried there.
template <typename Task>
void OnEngineThread(Task task) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (QThread::currentThread() == app->thread()) task();
  else QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

// On the engine's UI thread's next turn, after every call carried there before it.
template <typename Task>
void OnEngineThreadLater(Task task) {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

template <typename Call>
int Guarded(const wchar_t* name, Call call) {
  try {
    return call();
  } catch (const std::exception& e) {
    LogToChannel(kCoreChannel, L"%s failed: %S", name, e.what());
  } catch (...) {
    LogToChannel(kCoreChannel, L"%s failed", name);
  }
  return 0;
}

}  // namespace

extern "C" {

// The store reports no acceptance: 1 when it exists and it keeps such a cookie.
KWBROWSERCORE_API int SetGlobalCookie(const wchar_t* domain, const wchar_t* name, const wchar_t* value) {
  return Guarded(L"SetGlobalCookie", [&] {
    if (!domain || !name || !value || !CCookieMirror::Attached()) return 0;
    if (!UsableDomain(L"SetGlobalCookie", domain)) return 0;
    std::optional<QNetworkCookie> cookie = CookieFor(domain, name, value);
    if (!cookie) return 0;
    OnEngineThread([cookie = *cookie, url = CookieUrl(domain)] { CCookieMirror::Instance().Set(cookie, url); });
    return 1;
  });
}

KWBROWSERCORE_API int DeleteGlobalCookie(const wchar_t* domain, const wchar_t* name) {
  return Guarded(L"DeleteGlobalCookie", [&] {
    if (!domain || !name || !CCookieMirror::Attached()) return 0;
    if (!UsableDomain(L"DeleteGlobalCookie", domain)) return 0;
    OnEngineThread([url = CookieUrl(domain), name = QByteArray::fromStdString(win32::WideToUtf8(name))] {
      CCookieMirror::Instance().Delete(url, name);
    });
    return 1;
  });
}

KWBROWSERCORE_API int GetGlobalCookie(const wchar_t* domain, const wchar_t* names, HWND target) {
  return Guarded(L"GetGlobalCookie", [&] {
    if (!domain || !names) return 0;
    if (!UsableDomain(L"GetGlobalCookie", domain)) return 0;
    std::vector<std::string> wanted;
    if (!kwcore::ParseCookieNames(win32::WideToUtf8(names), wanted) || !CCookieMirror::Attached()) {
      kwcore::PostCookieResult(target, kwcore::MakeEmptyCookieResult());
      return 1;
    }
    // Answered from the store once it has reported what was asked of it before this call.
    auto visitor = std::make_shared<ReadSelectedCookiesVisitor>(target, std::move(wanted));
    OnEngineThreadLater([visitor, url = CookieUrl(domain)] {
      CCookieMirror::Instance().Ask(url, [visitor](const std::vector<QNetworkCookie>& cookies) {
        if (cookies.empty()) visitor->VisitNone();
        const int total = static_cast<int>(cookies.size());
        for (int i = 0; i < total; ++i)
          visitor->Visit(cookies[i].name().toStdString(), cookies[i].value().toStdString(), i, total);
      });
    });
    return 1;
  });
}
}
