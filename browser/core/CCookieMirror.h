// The engine's cookie store as the core sees it. Qt WebEngine's store only reports cookies as
// they come and go (the ones it loads from disk at its start, a server's, a page's, the core's
// own, and those it removes, expired ones included), so the core keeps a copy made only of
// those reports, HttpOnly cookies included, and answers "which cookies would a request to this
// URL carry" from it. A cookie is one cookie by name, domain and path as the store keeps it: a
// host-only cookie ("example.com") and a domain cookie (".example.com") of one name are two.
//
// The store works apart from the caller, so a question waits until the store has reported
// everything asked of it before: the copy sets a marker cookie on a host no request reaches
// ("cookie-barrier.invalid") and answers once the store reports it, then deletes it. A store
// that no page has started yet is started by a blank page of the core's profile.
//
// Lives on the engine's UI thread (the Qt GUI thread); every call is made there.
#pragma once

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineCookieStore>

#include <functional>
#include <vector>

class QWebEnginePage;
class QWebEngineProfile;
class QTimer;

class CCookieMirror : public QObject {
  Q_OBJECT

 public:
  using Answer = std::function<void(const std::vector<QNetworkCookie>&)>;

  static CCookieMirror& Instance();

  // Follows the store of `profile` (replacing any earlier one) and asks it for all its cookies.
  void Attach(QWebEngineProfile* profile);
  // Stops following; questions still waiting are answered with no cookies.
  void Detach();
  // Whether a store is followed; readable on any thread.
  static bool Attached();

  void Set(const QNetworkCookie& cookie, const QUrl& url);
  // Deletes every cookie named `name` that a request to `url` carries.
  void Delete(const QUrl& url, const QByteArray& name);
  // Calls `answer` with the cookies a request to `url` carries (host or domain match, path
  // "/", not expired, oldest first) once the store has reported what was asked of it before.
  void Ask(const QUrl& url, Answer answer);

  // The cookies a request to `url` carries, from the copy as it is now.
  std::vector<QNetworkCookie> CookiesFor(const QUrl& url) const;

 private:
  struct CQuestion {
    QUrl url;
    Answer answer;
  };

  void Added(const QNetworkCookie& cookie);
  void Removed(const QNetworkCookie& cookie);
  void StartBarrier();
  void BarrierReached();
  void StartStore();
  void AnswerAll(std::vector<CQuestion> questions);
  static bool IsBarrier(const QNetworkCookie& cookie);
  static bool SameCookie(const QNetworkCookie& a, const QNetworkCookie& b);

  QPointer<QWebEngineProfile> m_profile;
  QPointer<QWebEngineCookieStore> m_store;
  std::vector<QNetworkCookie> m_cookies;
  // Questions asked before the barrier in flight, and those that wait for the next one.
  std::vector<CQuestion> m_waiting;
  std::vector<CQuestion> m_next;
  QByteArray m_barrier;  // the marker's name while one is in flight
  int m_barriers = 0;
  bool m_storeReported = false;  // the store has reported a cookie: it runs
  QPointer<QWebEnginePage> m_starter;
  QTimer* m_patience = nullptr;
};
