#include "CKWWebPage.h"

#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineScriptCollection>

#include <algorithm>

#include "CBridgeChannelObject.h"
#include "CPageScriptBridge.h"
#include "LogToChannel.h"
#include "NavigationStatus.h"
#include "ScriptText.h"
#include "engine/EngineRuntime.h"

namespace {

int s_lastIdentifier = 0;
// Kept for the process's life: a page may be deleted during the process's exit.
std::vector<CKWWebPage*>& Pages() {
  static auto* s_pages = new std::vector<CKWWebPage*>;
  return *s_pages;
}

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
  setWebChannel(m_channel);
  scripts().insert(NavigationStatusScript());
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &CKWWebPage::OnFeaturePermissionRequested);
  Pages().push_back(this);
}

CKWWebPage::~CKWWebPage() {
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
  return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
}

bool CKWWebPage::certificateError(const QWebEngineCertificateError& error) {
  // Certificate errors are never ignored: the load fails.
  LogToChannel(kCoreChannel, L"Page #%d: certificate error %d for %s refused: %s", m_identifier,
               static_cast<int>(error.error()), kwcore::UrlForLog(error.url().toString().toStdWString()).c_str(),
               error.errorDescription().toStdWString().c_str());
  emit certificateRefused(error.url());
  return false;
}

QWebEnginePage* CKWWebPage::createWindow(WebWindowType) {
  return m_hooks.createWindow ? m_hooks.createWindow() : nullptr;
}

bool CKWWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (m_hooks.acceptNavigation && !m_hooks.acceptNavigation(url, isMainFrame)) return false;
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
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
  if (std::optional<CNavigationReport> report = ParseNavigationReport(message)) {
    emit navigationReported(report->kind, report->document, report->status);
    return;  // the core's own line, not the page's
  }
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
