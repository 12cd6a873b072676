#include "CKWWebPage.h"

#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineSettings>

#include <algorithm>

#include "CBridgeChannelObject.h"
#include "CPageScriptBridge.h"
#include "LogToChannel.h"
#include "ScriptText.h"
#include "engine/EngineRuntime.h"

namespace {

int s_lastIdentifier = 0;
// Kept for the process's life: a page may be deleted during the process's exit.
std::vector<CKWWebPage*>& Pages() {
  static auto* s_pages = new std::vector<CKWWebPage*>;
  return *s_pages;
}

// The engine's popup blocker: off, a page opens a window only with the user's activation.
constexpr QWebEngineSettings::WebAttribute kOpensWindowsByItself = QWebEngineSettings::JavascriptCanOpenWindows;

bool IsMediaFeature(QWebEnginePage::Feature feature) {
  return feature == QWebEnginePage::MediaAudioCapture || feature == QWebEnginePage::MediaVideoCapture ||
         feature == QWebEnginePage::MediaAudioVideoCapture;
}

}  // namespace

CKWWebPage* CKWWebPage::Create(IKWPageClient* client, std::shared_ptr<CTrustedOrigins> trust, QObject* parent) {
  QWebEngineProfile* profile = kwengine::Profile();
  if (!profile) return nullptr;
  return new CKWWebPage(profile, client, trust ? std::move(trust) : std::make_shared<CTrustedOrigins>(), parent);
}

CKWWebPage::CKWWebPage(QWebEngineProfile* profile, IKWPageClient* client, std::shared_ptr<CTrustedOrigins> trust,
                       QObject* parent)
    : QWebEnginePage(profile, parent),
      m_identifier(++s_lastIdentifier),
      m_client(client),
      m_trust(std::move(trust)),
      m_channel(new QWebChannel(this)) {
  m_channel->registerObject(QStringLiteral("kwbridge"), new CBridgeChannelObject(this));
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &CKWWebPage::OnFeaturePermissionRequested);
  connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& shown) {
    if (!m_trust->IsTrusted(shown)) GiveChannel(false);
  });
  connect(this, &QWebEnginePage::loadFinished, this, [this] { GiveChannel(m_trust->IsTrusted(url())); });
  Pages().push_back(this);
}

CKWWebPage::~CKWWebPage() {
  CPageScriptBridge::Instance().ForgetPage(m_identifier);
  auto& pages = Pages();
  pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
}

std::vector<CKWWebPage*> CKWWebPage::LivePages() { return Pages(); }

QUrl CKWWebPage::CallerOf(const QUrl& securityOrigin) const {
  return securityOrigin.scheme() == QLatin1String("file") ? url() : securityOrigin;
}

void CKWWebPage::SendProcessMessage(const CKWProcessMessage& message) {
  // Like a message between engine processes, it arrives later, never inside the page's call:
  // the client may close or delete the page while handling it.
  QMetaObject::invokeMethod(
      this,
      [this, message] {
        if (m_client) m_client->OnProcessMessageReceived(this, message);
      },
      Qt::QueuedConnection);
}

bool CKWWebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                                  QString* result) {
  bool answered = false;
  if (CPageScriptBridge::Instance().AnswerPrompt(this, securityOrigin, message, defaultValue, result, &answered))
    return answered;
  bool ignored = false;
  if (m_hooks.scriptDialog && m_hooks.scriptDialog(2, securityOrigin, message, &ignored)) return false;
  const bool accepted = QWebEnginePage::javaScriptPrompt(
      securityOrigin, QString::fromStdWString(kwcore::DialogText(message.toStdWString())), defaultValue, result);
  if (m_hooks.scriptDialogClosed) m_hooks.scriptDialogClosed();
  return accepted;
}

bool CKWWebPage::certificateError(const QWebEngineCertificateError& error) {
  // Certificate errors are never ignored: the load fails.
  LogToChannel(kCoreChannel, L"Page #%d: certificate error %d for %s refused: %s", m_identifier,
               static_cast<int>(error.error()), kwcore::UrlForLog(error.url().toString().toStdWString()).c_str(),
               error.errorDescription().toStdWString().c_str());
  // The engine reports the refusals of images, scripts and the like too: only a frame's
  // document fails a load.
  if (error.url() == m_mainFrameNavigation) emit certificateRefused(error.url());
  else if (std::find(m_frameNavigations.begin(), m_frameNavigations.end(), error.url()) != m_frameNavigations.end())
    emit frameCertificateRefused(error.url());
  return false;
}

QWebEnginePage* CKWWebPage::createWindow(WebWindowType) {
  QWebEnginePage* window = m_hooks.createWindow ? m_hooks.createWindow() : nullptr;
  // Until it shows a document of its own, the new window's page (which its opener may write)
  // opens windows as its opener may.
  const bool opensWindows = settings()->testAttribute(kOpensWindowsByItself);
  if (window && window->settings()->testAttribute(kOpensWindowsByItself) != opensWindows)
    window->settings()->setAttribute(kOpensWindowsByItself, opensWindows);
  return window;
}

bool CKWWebPage::LoadsItself(const QUrl& url) {
  static const QStringList s_schemes = {QStringLiteral("http"),    QStringLiteral("https"), QStringLiteral("file"),
                                        QStringLiteral("data"),    QStringLiteral("blob"),  QStringLiteral("about"),
                                        QStringLiteral("devtools")};
  return s_schemes.contains(url.scheme().toLower());
}

bool CKWWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // Qt WebEngine asks here before it hands an address of another scheme to the desktop's URL
  // opener (only for a click: the profile's policy refuses the others itself).
  const bool userGesture = type == NavigationTypeLinkClicked;
  if (m_hooks.acceptNavigation && !m_hooks.acceptNavigation(url, userGesture, isMainFrame)) return false;
  if (!LoadsItself(url)) {
    LogToChannel(kCoreChannel, L"Page #%d: the address %s is not opened: the browser does not load its scheme",
                 m_identifier, kwcore::UrlForLog(url.toString().toStdWString()).c_str());
    return false;
  }
  if (!QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame)) return false;
  if (isMainFrame) {
    const QUrl shown = this->url();
    GiveChannel(m_trust->IsTrusted(url) && (shown.isEmpty() || m_trust->IsTrusted(shown)));
    // A document of an origin the host did not give opens windows only on the user's click,
    // key or touch, as browsers block popups. Set before that document exists (and only when
    // it changes: each setting sends the page's every preference to its renderer).
    const bool opensWindows = m_trust->IsTrusted(url);
    if (settings()->testAttribute(kOpensWindowsByItself) != opensWindows)
      settings()->setAttribute(kOpensWindowsByItself, opensWindows);
    m_mainFrameNavigation = url;
    m_frameNavigations.clear();
    emit mainFrameNavigationAccepted(url);
  } else {
    if (m_frameNavigations.size() == kFrameNavigationsKept) m_frameNavigations.pop_front();
    m_frameNavigations.push_back(url);
  }
  return true;
}

void CKWWebPage::GiveChannel(bool give) {
  // Unchanged settings cost nothing: the engine compares them first.
  setWebChannel(give ? m_channel : nullptr);
}

void CKWWebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& message) {
  bool answer = false;
  if (m_hooks.scriptDialog && m_hooks.scriptDialog(0, securityOrigin, message, &answer)) return;
  QWebEnginePage::javaScriptAlert(securityOrigin, message);
}

bool CKWWebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message) {
  bool answer = false;
  if (m_hooks.scriptDialog && m_hooks.scriptDialog(1, securityOrigin, message, &answer)) return answer;
  return QWebEnginePage::javaScriptConfirm(securityOrigin, message);
}

void CKWWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                          const QString& sourceID) {
  emit consoleMessage(static_cast<int>(level), message, sourceID, lineNumber);
}

void CKWWebPage::OnFeaturePermissionRequested(const QUrl& securityOrigin, QWebEnginePage::Feature feature) {
  // Camera and microphone for the window's trusted origins only; nothing else is granted.
  const bool grant = IsMediaFeature(feature) && m_trust->IsTrusted(CallerOf(securityOrigin));
  if (!grant)
    LogToChannel(kCoreChannel, L"Page #%d: permission %d for %s denied", m_identifier, static_cast<int>(feature),
                 securityOrigin.toString().toStdWString().c_str());
  setFeaturePermission(securityOrigin, feature, grant ? PermissionGrantedByUser : PermissionDeniedByUser);
}
