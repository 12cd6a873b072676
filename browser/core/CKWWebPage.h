// A page of the engine's profile, as the core's browser windows hold their pages: it has an
// identifier unique in the process, a client that hears its process messages, the trusted
// origins of its window, and one web channel for the script bridge, whose transport only a
// document of a trusted origin gets (a page of another origin has no channel object at all, so
// nothing it sends is ever parsed on the engine's thread):
//   - a navigation goes ahead: the transport stays when the page shows a trusted document and
//     goes to one (or the page shows nothing yet), else it is taken away before the new
//     document exists;
//   - a load ends: a trusted document gets the transport (a page that came from another
//     origin, or stayed after a navigation that brought no document), another loses it. It answers the bridge's
// prompts, refuses certificate errors (logged), never lets a navigation leave the engine for a
// desktop program (LoadsItself) and lets only trusted origins use camera and microphone. Pages
// live on the engine's UI thread (the Qt GUI thread); the engine's shutdown deletes every page
// still alive, and its view with it.
#pragma once

#include <QWebEnginePage>

#include <deque>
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
    // False refuses the navigation. `userGesture`: the user clicked a link.
    std::function<bool(const QUrl& url, bool userGesture, bool isMainFrame)> acceptNavigation;
    // `type`: 0 alert, 1 confirm, 2 prompt. True: the browser answered (`answer` for a
    // confirm; a prompt so answered gets no text).
    std::function<bool(int type, const QUrl& origin, const QString& message, bool* answer)> scriptDialog;
    // The engine's own dialog for the page (a prompt) has closed.
    std::function<void()> scriptDialogClosed;
  };
  void SetBrowserHooks(CBrowserHooks hooks) { m_hooks = std::move(hooks); }

  // The pages alive in the process, oldest first.
  static std::vector<CKWWebPage*> LivePages();

  // True for the addresses the engine loads itself (http, https, file, data, blob, about and
  // its developer tools' own). Every other scheme belongs to a desktop program, which no page
  // may start: the engine would hand such an address to the desktop's URL opener.
  static bool LoadsItself(const QUrl& url);

 signals:
  // The page's console wrote a line (the browser's display events).
  void consoleMessage(int level, const QString& message, const QString& source, int line);
  // The main frame's load of `url` failed on a refused certificate.
  void certificateRefused(const QUrl& url);
  // A sub-frame's load of `url` failed on a refused certificate.
  void frameCertificateRefused(const QUrl& url);
  // The main frame goes to `url` (a navigation or a redirect this page let through).
  void mainFrameNavigationAccepted(const QUrl& url);

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                        QString* result) override;
  bool certificateError(const QWebEngineCertificateError& error) override;
  // A document of an origin the host did not give gets a new window only for the user's click,
  // key or touch (the engine's popup blocker, set at each main-frame navigation).
  QWebEnginePage* createWindow(WebWindowType type) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;

 private:
  CKWWebPage(QWebEngineProfile* profile, IKWPageClient* client, std::shared_ptr<CTrustedOrigins> trust,
             QObject* parent);
  void OnFeaturePermissionRequested(const QUrl& securityOrigin, QWebEnginePage::Feature feature);
  // Gives the channel's transport to the page's documents, or takes it away.
  void GiveChannel(bool give);

  const int m_identifier;
  IKWPageClient* m_client;
  std::shared_ptr<CTrustedOrigins> m_trust;
  QWebChannel* m_channel;
  CBrowserHooks m_hooks;
  // Where the main frame and, of its document, the sub-frames went last: the certificate
  // errors of these are load errors.
  static constexpr size_t kFrameNavigationsKept = 32;
  QUrl m_mainFrameNavigation;
  std::deque<QUrl> m_frameNavigations;
};
