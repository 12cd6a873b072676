// A page of the engine's profile, as the core's browser windows hold their pages: it has an
// identifier unique in the process, a client that hears its process messages, the trusted
// origins of its window, and one web channel for the script bridge. It answers the bridge's
// prompts, refuses certificate errors (logged) and lets only trusted origins use camera and
// microphone. Each main-frame document reports the HTTP status of its response
// (NavigationStatus.h). Pages live on the engine's UI thread (the Qt GUI thread); the engine's shutdown
// deletes every page still alive, and its view with it.
#pragma once

#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <vector>

#include "CTrustedOrigins.h"
#include "IKWPageClient.h"
#include "KWBrowserCoreExport.h"

class QWebChannel;

class KWBROWSERCORE_API CKWWebPage : public QWebEnginePage {
  Q_OBJECT

 public:
  // A page for `client` (may be null) trusting what `trust` trusts; null while the engine
  // does not run, as the engine then makes no browser.
  static CKWWebPage* Create(IKWPageClient* client, std::shared_ptr<CTrustedOrigins> trust, QObject* parent = nullptr);
  ~CKWWebPage() override;

  int GetIdentifier() const { return m_identifier; }
  IKWPageClient* GetClient() const { return m_client; }
  void SetClient(IKWPageClient* client) { m_client = client; }
  CTrustedOrigins& Trust() const { return *m_trust; }
  const std::shared_ptr<CTrustedOrigins>& SharedTrust() const { return m_trust; }
  // The host gives the page this URL (creation, load, retried load): its origin is trusted.
  void TrustHostUrl(const QUrl& url) { m_trust->AddHostUrl(url); }

  // The caller a frame origin the engine reports stands for: the origin itself, or for a
  // file page (which has no origin of its own) the page's URL.
  QUrl CallerOf(const QUrl& securityOrigin) const;

  // Hands the message to the client, posted to the engine's UI thread; dropped when the page
  // or its client is gone by then.
  void SendProcessMessage(const CKWProcessMessage& message);

  // What the page's browser answers for it (CEngineBrowser sets them); without them the page
  // opens no windows, navigates freely and shows the engine's script dialogs.
  struct CBrowserHooks {
    std::function<QWebEnginePage*()> createWindow;
    // False refuses the navigation.
    std::function<bool(const QUrl& url, bool isMainFrame)> acceptNavigation;
    // `type`: 0 alert, 1 confirm. True: the browser answered (`answer` for a confirm).
    std::function<bool(int type, const QUrl& origin, const QString& message, bool* answer)> scriptDialog;
  };
  void SetBrowserHooks(CBrowserHooks hooks) { m_hooks = std::move(hooks); }

  // The pages alive in the process, oldest first.
  static std::vector<CKWWebPage*> LivePages();

 signals:
  // The page's console wrote a line (the browser's display events).
  void consoleMessage(int level, const QString& message, const QString& source, int line);
  // A load of `url` failed on a refused certificate.
  void certificateRefused(const QUrl& url);
  // The core's own script reported on the main frame's document (NavigationStatus.h): `kind`
  // a CNavigationReport::Kind, `document` its identifier, `status` the HTTP status.
  void navigationReported(int kind, const QString& document, int status);

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                        QString* result) override;
  bool certificateError(const QWebEngineCertificateError& error) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;

 private:
  CKWWebPage(QWebEngineProfile* profile, IKWPageClient* client, std::shared_ptr<CTrustedOrigins> trust,
             QObject* parent);
  void OnFeaturePermissionRequested(const QUrl& securityOrigin, QWebEnginePage::Feature feature);

  const int m_identifier;
  IKWPageClient* m_client;
  std::shared_ptr<CTrustedOrigins> m_trust;
  QWebChannel* m_channel;
  CBrowserHooks m_hooks;
};
