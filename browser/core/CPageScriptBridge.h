// The script bridge between pages and the host, on Qt WebEngine. The page objects registered
// as an extension become one profile script, run at document creation in the main world of
// main frames only (sub-frames get no page objects), after Qt's qwebchannel.js and the
// bridge's own page side (resources/bridge.js). A call reaches the host in one of two ways:
//   - over the page's QWebChannel, whose object (CBridgeChannelObject) hands it here; the
//     caller is the page's main frame, known by the page's URL;
//   - SaveString and GetString, which answer at once, through the engine's script prompt,
//     marked for the bridge; the caller is the frame the engine names as the prompt's origin.
// A call whose texts together are longer than kMaxCallCharacters is refused before anything
// parses it (the page side keeps it; a prompt is measured first) and logged once per page and
// origin.
// Only calls of the extension's functions from a trusted caller (CTrustedOrigins) run the
// handler; others are dropped. The log names a page's first dropped call from an origin (the
// function and the origin, never the text) and then only how many followed, at 10, 100,
// 1000, ... calls: a page calling without end cannot fill the disk.
#pragma once

#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CScriptValue.h"
#include "KWBrowserCoreExport.h"

class CKWWebPage;
class CV8Handler;
class QWebEngineProfile;

class KWBROWSERCORE_API CPageScriptBridge {
 public:
  static CPageScriptBridge& Instance();

  // The extension's page script, its native handler and the functions the script declares.
  // A later registration replaces the earlier one.
  void RegisterExtension(const std::wstring& name, const std::wstring& code, std::shared_ptr<CV8Handler> handler,
                         std::set<std::wstring> functions);
  // Adds the registered page objects to the profile's scripts.
  void InstallInto(QWebEngineProfile* profile) const;
  // Forgets the extension and lets its handler go (at the engine's shutdown).
  void Clear();

  // One call of a page-object function made by `caller` (the URL of the calling frame or
  // page as the engine reports it) in `page`. True when the handler handled it.
  bool Dispatch(CKWWebPage* page, const QUrl& caller, const std::wstring& function,
                const std::vector<CScriptValue>& arguments, CScriptValue& retval);
  // The engine's prompt for `page`: false when the prompt is not the bridge's (the page's
  // own prompt, left to the page); otherwise `answered` tells whether `result` holds a value.
  bool AnswerPrompt(CKWWebPage* page, const QUrl& securityOrigin, const QString& message, const QString& value,
                    QString* result, bool* answered);

  // The text a bridge prompt begins with.
  static const QString& PromptMarker();
  // Forgets what was counted of a page that is gone.
  void ForgetPage(int pageId);
  // A call of `function` with `characters` of text, above the limit, was refused.
  void NoteRefused(const CKWWebPage* page, const QUrl& caller, const QString& function, long long characters);

  // The most text (UTF-16 units) the arguments of one call may carry: 4 Mi characters, room
  // for the table of a large export while no call can keep the engine's thread for long.
  static constexpr long long kMaxCallCharacters = 4LL << 20;

 private:
  CPageScriptBridge() = default;
  QString ProfileScript() const;
  void NoteDropped(const CKWWebPage* page, const std::wstring& callerName, const std::wstring& function);

  std::wstring m_name;
  std::wstring m_code;
  std::shared_ptr<CV8Handler> m_handler;
  std::set<std::wstring> m_functions;
  // Dropped calls by page and caller (engine's UI thread only).
  std::map<std::pair<int, std::wstring>, long long> m_drops;
  std::set<std::pair<int, std::wstring>> m_refusals;
};
