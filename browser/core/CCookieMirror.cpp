#include "CCookieMirror.h"

#include <QDateTime>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <atomic>

#include "LogToChannel.h"

namespace {

// A host under the reserved top-level domain ".invalid": no request ever goes there.
constexpr char kBarrierHost[] = "cookie-barrier.invalid";
// A store that has not answered by then is taken as it is, and the question answered.
constexpr int kPatienceMilliseconds = 10000;
// A store silent for this long after a question may not have started: a blank page starts it.
constexpr int kStartMilliseconds = 200;

std::atomic<bool> s_attached{false};

// A domain cookie's domain starts with a dot; a host-only cookie's is the host itself.
bool DomainMatches(const QString& host, const QString& domain) {
  const QString lower = domain.toLower();
  if (!lower.startsWith('.')) return host == lower;
  return host == lower.mid(1) || host.endsWith(lower);
}

bool Expired(const QNetworkCookie& cookie, const QDateTime& now) {
  return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

}  // namespace

CCookieMirror& CCookieMirror::Instance() {
  static CCookieMirror* s_mirror = new CCookieMirror;  // lives as long as the process
  return *s_mirror;
}

void CCookieMirror::Attach(QWebEngineProfile* profile) {
  Detach();
  m_profile = profile;
  m_store = profile ? profile->cookieStore() : nullptr;
  if (!m_store) return;
  s_attached = true;
  connect(m_store, &QWebEngineCookieStore::cookieAdded, this, &CCookieMirror::Added);
  connect(m_store, &QWebEngineCookieStore::cookieRemoved, this, &CCookieMirror::Removed);
  m_store->loadAllCookies();
}

bool CCookieMirror::Attached() { return s_attached; }

void CCookieMirror::Detach() {
  s_attached = false;
  if (m_store) disconnect(m_store, nullptr, this, nullptr);
  delete m_starter.data();
  delete m_patience;
  m_patience = nullptr;
  m_store.clear();
  m_profile.clear();
  m_cookies.clear();
  m_barrier.clear();
  m_storeReported = false;
  std::vector<CQuestion> questions = std::move(m_waiting);
  questions.insert(questions.end(), m_next.begin(), m_next.end());
  m_waiting.clear();
  m_next.clear();
  AnswerAll(std::move(questions));
}

void CCookieMirror::Set(const QNetworkCookie& cookie, const QUrl& url) {
  if (m_store) m_store->setCookie(cookie, url);
}

void CCookieMirror::Delete(const QUrl& url, const QByteArray& name) {
  // The store deletes every cookie of that name a request to the URL carries, host-only and
  // domain ones alike, and reports each.
  if (m_store) m_store->deleteCookie(QNetworkCookie(name), url);
}

void CCookieMirror::Ask(const QUrl& url, Answer answer) {
  if (!m_store) {
    AnswerAll({{url, std::move(answer)}});
    return;
  }
  // A barrier already in flight may have been set before the operations this question
  // follows: the question waits for the next one.
  (m_barrier.isEmpty() ? m_waiting : m_next).push_back({url, std::move(answer)});
  if (m_barrier.isEmpty()) StartBarrier();
}

void CCookieMirror::StartBarrier() {
  m_barrier = "kw-barrier-" + QByteArray::number(++m_barriers);
  QNetworkCookie marker(m_barrier, "1");
  marker.setPath(QStringLiteral("/"));
  m_store->setCookie(marker, QUrl(QStringLiteral("http://%1/").arg(QLatin1String(kBarrierHost))));
  if (!m_storeReported) QTimer::singleShot(kStartMilliseconds, this, [this] { StartStore(); });
  if (!m_patience) {
    m_patience = new QTimer(this);
    m_patience->setSingleShot(true);
    connect(m_patience, &QTimer::timeout, this, [this] {
      LogToChannel(kCoreChannel, L"The cookie store did not answer in %d ms: cookies answered as they were reported",
                   kPatienceMilliseconds);
      BarrierReached();
    });
  }
  m_patience->start(kPatienceMilliseconds);
}

void CCookieMirror::StartStore() {
  // The store starts with the first page that loads; a blank one starts it when no page has.
  if (m_storeReported || m_barrier.isEmpty() || m_starter || !m_profile) return;
  m_starter = new QWebEnginePage(m_profile, this);
  QWebEnginePage* starter = m_starter;
  connect(starter, &QWebEnginePage::loadFinished, starter, &QObject::deleteLater);
  starter->load(QUrl(QStringLiteral("about:blank")));
}

void CCookieMirror::BarrierReached() {
  if (m_patience) m_patience->stop();
  if (m_store && !m_barrier.isEmpty()) {
    QNetworkCookie marker(m_barrier);
    m_store->deleteCookie(marker, QUrl(QStringLiteral("http://%1/").arg(QLatin1String(kBarrierHost))));
  }
  m_barrier.clear();
  std::vector<CQuestion> questions = std::move(m_waiting);
  m_waiting = std::move(m_next);
  m_next.clear();
  if (!m_waiting.empty() && m_store) StartBarrier();
  AnswerAll(std::move(questions));
}

void CCookieMirror::AnswerAll(std::vector<CQuestion> questions) {
  for (CQuestion& question : questions)
    question.answer(m_store ? CookiesFor(question.url) : std::vector<QNetworkCookie>());
}

std::vector<QNetworkCookie> CCookieMirror::CookiesFor(const QUrl& url) const {
  std::vector<QNetworkCookie> cookies;
  const QString host = url.host().toLower();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (const QNetworkCookie& cookie : m_cookies) {
    if (!DomainMatches(host, cookie.domain().isEmpty() ? host : cookie.domain())) continue;
    if (!cookie.path().isEmpty() && cookie.path() != QLatin1String("/")) continue;
    if (cookie.isSecure() && url.scheme() != QLatin1String("https")) continue;
    if (Expired(cookie, now)) continue;  // the store drops it at its next look
    cookies.push_back(cookie);
  }
  return cookies;
}

bool CCookieMirror::IsBarrier(const QNetworkCookie& cookie) {
  return cookie.domain().compare(QLatin1String(kBarrierHost), Qt::CaseInsensitive) == 0;
}

void CCookieMirror::Added(const QNetworkCookie& cookie) {
  m_storeReported = true;
  if (IsBarrier(cookie)) {
    if (!m_barrier.isEmpty() && cookie.name() == m_barrier) BarrierReached();
    return;
  }
  // A cookie set again is the newest: it goes last, as the store orders by creation.
  Removed(cookie);
  m_cookies.push_back(cookie);
}

void CCookieMirror::Removed(const QNetworkCookie& cookie) {
  m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                                 [&](const QNetworkCookie& kept) { return SameCookie(kept, cookie); }),
                  m_cookies.end());
}

bool CCookieMirror::SameCookie(const QNetworkCookie& a, const QNetworkCookie& b) {
  const auto path = [](const QNetworkCookie& c) { return c.path().isEmpty() ? QStringLiteral("/") : c.path(); };
  return a.name() == b.name() && a.domain().compare(b.domain(), Qt::CaseInsensitive) == 0 && path(a) == path(b);
}
