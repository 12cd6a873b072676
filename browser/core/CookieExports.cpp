// The core's global cookie functions, looked up by the loader under their plain names. A
// cookie is addressed by a plain host name, to which "http://" is added. Setting and deleting
// answer at once; reading answers on a later turn of the engine's loop, by posting
// WM_BROWSER_COOKIE_RESULT to the window the caller names.
#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkCookie>
#include <QUrl>

#include <exception>
#include <memory>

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

// Cookies set by the core last until 2300-05-09 00:00 UTC, for the whole host.
QNetworkCookie CookieFor(const wchar_t* domain, const wchar_t* name, const wchar_t* value) {
  QNetworkCookie cookie(QByteArray::fromStdString(win32::WideToUtf8(name)),
                        QByteArray::fromStdString(kwcore::EscapeCookieValue(value)));
  cookie.setDomain(QString::fromStdWString(domain));
  cookie.setPath(QStringLiteral("/"));
  cookie.setExpirationDate(QDateTime(QDate(2300, 5, 9), QTime(0, 0), Qt::UTC));
  return cookie;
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

// The store reports no acceptance: 1 when it exists and the arguments are usable.
KWBROWSERCORE_API int SetGlobalCookie(const wchar_t* domain, const wchar_t* name, const wchar_t* value) {
  return Guarded(L"SetGlobalCookie", [&] {
    if (!domain || !name || !value || !CCookieMirror::Instance().Store()) return 0;
    if (!UsableDomain(L"SetGlobalCookie", domain)) return 0;
    CCookieMirror::Instance().Set(CookieFor(domain, name, value), CookieUrl(domain));
    return 1;
  });
}

KWBROWSERCORE_API int DeleteGlobalCookie(const wchar_t* domain, const wchar_t* name) {
  return Guarded(L"DeleteGlobalCookie", [&] {
    if (!domain || !name || !CCookieMirror::Instance().Store()) return 0;
    if (!UsableDomain(L"DeleteGlobalCookie", domain)) return 0;
    CCookieMirror::Instance().Delete(CookieUrl(domain), QByteArray::fromStdString(win32::WideToUtf8(name)));
    return 1;
  });
}

KWBROWSERCORE_API int GetGlobalCookie(const wchar_t* domain, const wchar_t* names, HWND target) {
  return Guarded(L"GetGlobalCookie", [&] {
    if (!domain || !names) return 0;
    if (!UsableDomain(L"GetGlobalCookie", domain)) return 0;
    std::vector<std::string> wanted;
    if (!kwcore::ParseCookieNames(win32::WideToUtf8(names), wanted) || !CCookieMirror::Instance().Store()) {
      kwcore::PostCookieResult(target, kwcore::MakeEmptyCookieResult());
      return 1;
    }
    // The walk runs on a later turn of the engine's loop, as the store's own visits do.
    auto visitor = std::make_shared<ReadSelectedCookiesVisitor>(target, std::move(wanted));
    const QUrl url = CookieUrl(domain);
    QMetaObject::invokeMethod(
        &CCookieMirror::Instance(),
        [visitor, url] {
          const std::vector<QNetworkCookie> cookies = CCookieMirror::Instance().CookiesFor(url);
          if (cookies.empty()) visitor->VisitNone();
          const int total = static_cast<int>(cookies.size());
          for (int i = 0; i < total; ++i)
            visitor->Visit(cookies[i].name().toStdString(), cookies[i].value().toStdString(), i, total);
        },
        Qt::QueuedConnection);
    return 1;
  });
}
}
