// The engine's cookie store as the core sees it: Qt WebEngine's store only reports cookies as
// they come and go, so the core keeps a copy, filled once when the engine starts and kept by
// the store's reports (HttpOnly cookies included), and answers "which cookies would a request
// to this URL carry" from it. The core's own set and delete change the copy at once, so a
// question right after a set sees it, as the store would. Used on the engine's UI thread.
#pragma once

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineCookieStore>

#include <vector>

class CCookieMirror : public QObject {
  Q_OBJECT

 public:
  static CCookieMirror& Instance();

  // Follows `store` (replacing any earlier one) and asks it for all its cookies.
  void Attach(QWebEngineCookieStore* store);
  void Detach();
  QWebEngineCookieStore* Store() const { return m_store.data(); }

  // Sets `cookie` for `url` in the store and in the copy.
  void Set(const QNetworkCookie& cookie, const QUrl& url);
  // Deletes every cookie named `name` that a request to `url` carries.
  void Delete(const QUrl& url, const QByteArray& name);
  // The cookies a request to `url` carries (host or domain match, path "/"), oldest first.
  std::vector<QNetworkCookie> CookiesFor(const QUrl& url) const;

 private:
  void Added(const QNetworkCookie& cookie);
  void Removed(const QNetworkCookie& cookie);
  static bool SameCookie(const QNetworkCookie& a, const QNetworkCookie& b);

  QPointer<QWebEngineCookieStore> m_store;
  std::vector<QNetworkCookie> m_cookies;
};
