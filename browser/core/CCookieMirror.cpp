#include "CCookieMirror.h"

#include <QWebEngineCookieStore>

#include <algorithm>

namespace {

// A domain as the store reports it: ".example" for a domain cookie, the host for a host one.
QString BareDomain(const QString& domain) { return domain.startsWith('.') ? domain.mid(1) : domain; }

bool DomainMatches(const QString& host, const QString& domain) {
  const QString bare = BareDomain(domain).toLower();
  return host == bare || host.endsWith('.' + bare);
}

}  // namespace

CCookieMirror& CCookieMirror::Instance() {
  static CCookieMirror* s_mirror = new CCookieMirror;  // lives as long as the process
  return *s_mirror;
}

void CCookieMirror::Attach(QWebEngineCookieStore* store) {
  Detach();
  m_store = store;
  if (!store) return;
  connect(store, &QWebEngineCookieStore::cookieAdded, this, &CCookieMirror::Added);
  connect(store, &QWebEngineCookieStore::cookieRemoved, this, &CCookieMirror::Removed);
  store->loadAllCookies();
}

void CCookieMirror::Detach() {
  if (m_store) disconnect(m_store, nullptr, this, nullptr);
  m_store.clear();
  m_cookies.clear();
}

void CCookieMirror::Set(const QNetworkCookie& cookie, const QUrl& url) {
  if (!m_store) return;
  m_store->setCookie(cookie, url);
  Added(cookie);
}

void CCookieMirror::Delete(const QUrl& url, const QByteArray& name) {
  if (!m_store) return;
  for (QNetworkCookie cookie : CookiesFor(url)) {
    if (cookie.name() != name) continue;
    m_store->deleteCookie(cookie, url);
    Removed(cookie);
  }
  // One the store may not have reported yet, as the core sets it.
  QNetworkCookie own(name);
  own.setDomain(url.host());
  own.setPath(QStringLiteral("/"));
  m_store->deleteCookie(own, url);
}

std::vector<QNetworkCookie> CCookieMirror::CookiesFor(const QUrl& url) const {
  std::vector<QNetworkCookie> cookies;
  const QString host = url.host().toLower();
  for (const QNetworkCookie& cookie : m_cookies) {
    if (!DomainMatches(host, cookie.domain().isEmpty() ? host : cookie.domain())) continue;
    if (!cookie.path().isEmpty() && cookie.path() != QLatin1String("/")) continue;
    if (cookie.isSecure() && url.scheme() != QLatin1String("https")) continue;
    cookies.push_back(cookie);
  }
  return cookies;
}

void CCookieMirror::Added(const QNetworkCookie& cookie) {
  auto same = std::find_if(m_cookies.begin(), m_cookies.end(),
                           [&](const QNetworkCookie& kept) { return SameCookie(kept, cookie); });
  if (same != m_cookies.end()) *same = cookie;
  else m_cookies.push_back(cookie);
}

void CCookieMirror::Removed(const QNetworkCookie& cookie) {
  m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                                 [&](const QNetworkCookie& kept) { return SameCookie(kept, cookie); }),
                  m_cookies.end());
}

bool CCookieMirror::SameCookie(const QNetworkCookie& a, const QNetworkCookie& b) {
  const auto path = [](const QNetworkCookie& c) { return c.path().isEmpty() ? QStringLiteral("/") : c.path(); };
  return a.name() == b.name() && BareDomain(a.domain()).compare(BareDomain(b.domain()), Qt::CaseInsensitive) == 0 &&
         path(a) == path(b);
}
