#include "CPageScriptBridge.h"

#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "CKWWebPage.h"
#include "CScriptContext.h"
#include "CTrustedOrigins.h"
#include "CV8Handler.h"
#include "LogToChannel.h"
#include "PageFunctions.h"

namespace {

QString ResourceText(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// How a caller is named in the log and keyed for its saved text: its origin, or its URL's
// scheme for pages without a host (file pages share "file:").
std::wstring CallerName(const QUrl& caller) {
  std::wstring origin = CTrustedOrigins::OriginOf(caller);
  return origin.empty() ? caller.scheme().toStdWString() + L":" : origin;
}

}  // namespace

CPageScriptBridge& CPageScriptBridge::Instance() {
  // Kept for the process's life: a page may be deleted during the process's exit.
  static auto* s_bridge = new CPageScriptBridge;
  return *s_bridge;
}

const QString& CPageScriptBridge::PromptMarker() {
  // Starts with a control character no page's own prompt text is expected to carry.
  static const QString s_marker = QStringLiteral("\x01kwbridge:");
  return s_marker;
}

void CPageScriptBridge::RegisterExtension(const std::wstring& name, const std::wstring& code,
                                          std::shared_ptr<CV8Handler> handler, std::set<std::wstring> functions) {
  m_name = name;
  m_code = code;
  m_handler = std::move(handler);
  m_functions = std::move(functions);
}

void CPageScriptBridge::Clear() {
  m_name.clear();
  m_code.clear();
  m_handler.reset();
  m_functions.clear();
}

QString CPageScriptBridge::ProfileScript() const {
  QString bridge = ResourceText(QStringLiteral(":/kwbrowsercore/bridge.js"));
  bridge.replace(QStringLiteral("@@MARKER@@"), QStringLiteral("\\x01kwbridge:"));
  bridge.replace(QStringLiteral("@@ANSWERED_AT_ONCE@@"), QString::fromStdWString(kwcore::AnsweredAtOnceLiteral()));
  bridge.replace(QStringLiteral("@@CALL_LIMIT@@"), QString::number(kMaxCallCharacters));
  // One closure holds the page side's `native`, so the page never sees it.
  return ResourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QStringLiteral("\n(function () {\n") + bridge +
         QStringLiteral("\n") + QString::fromStdWString(m_code) + QStringLiteral("\n})();\n");
}

void CPageScriptBridge::InstallInto(QWebEngineProfile* profile) const {
  if (!profile || m_code.empty()) return;
  QWebEngineScript script;
  script.setName(QString::fromStdWString(m_name));
  script.setSourceCode(ProfileScript());
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  profile->scripts()->insert(script);
}

bool CPageScriptBridge::Dispatch(CKWWebPage* page, const QUrl& caller, const std::wstring& function,
                                 const std::vector<CScriptValue>& arguments, CScriptValue& retval) {
  if (!page || !m_handler || !m_functions.count(function)) return false;
  const std::wstring callerName = CallerName(caller);
  if (!page->Trust().IsTrusted(caller)) {
    NoteDropped(page, callerName, function);
    return false;
  }
  CScriptContext context(page, callerName);
  std::wstring exception;
  return m_handler->Execute(function, CScriptValue(), arguments, retval, exception);
}

void CPageScriptBridge::NoteDropped(const CKWWebPage* page, const std::wstring& callerName,
                                    const std::wstring& function) {
  const long long count = ++m_drops[{page->GetIdentifier(), callerName}];
  if (count == 1) {
    LogToChannel(kCoreChannel, L"Page call %s from %s dropped: the caller is not trusted", function.c_str(),
                 callerName.c_str());
    return;
  }
  long long step = 10;
  while (step < count) step *= 10;
  if (count == step)
    LogToChannel(kCoreChannel, L"Page #%d: %lld calls from %s dropped", page->GetIdentifier(), count,
                 callerName.c_str());
}

void CPageScriptBridge::NoteRefused(const CKWWebPage* page, const QUrl& caller, const QString& function,
                                    long long characters) {
  if (!page) return;
  const std::wstring callerName = CallerName(caller);
  if (!m_refusals.insert({page->GetIdentifier(), callerName}).second) return;
  LogToChannel(kCoreChannel, L"Page call %s from %s refused: %lld characters of arguments, more than %lld",
               function.left(64).toStdWString().c_str(), callerName.c_str(), characters, kMaxCallCharacters);
}

void CPageScriptBridge::ForgetPage(int pageId) {
  for (auto it = m_drops.lower_bound({pageId, std::wstring()}); it != m_drops.end() && it->first.first == pageId;)
    it = m_drops.erase(it);
  for (auto it = m_refusals.lower_bound({pageId, std::wstring()}); it != m_refusals.end() && it->first == pageId;)
    it = m_refusals.erase(it);
}

bool CPageScriptBridge::AnswerPrompt(CKWWebPage* page, const QUrl& securityOrigin, const QString& message,
                                     const QString& value, QString* result, bool* answered) {
  *answered = false;
  if (!message.startsWith(PromptMarker())) return false;
  // Measured before anything else looks at it.
  const long long characters = static_cast<long long>(message.size()) + value.size();
  if (characters > kMaxCallCharacters) {
    NoteRefused(page, page->CallerOf(securityOrigin), message.mid(PromptMarker().size()), characters);
    return true;
  }
  CScriptValue retval;
  if (!Dispatch(page, page->CallerOf(securityOrigin), message.mid(PromptMarker().size()).toStdWString(),
                {CScriptValue::String(value.toStdWString())}, retval))
    return true;
  if (retval.IsString()) {
    *result = QStringLiteral("s:") + QString::fromStdWString(retval.GetStringValue());
    *answered = true;
  } else if (retval.IsInt()) {
    *result = QStringLiteral("i:") + QString::number(retval.GetIntValue());
    *answered = true;
  }
  return true;
}
