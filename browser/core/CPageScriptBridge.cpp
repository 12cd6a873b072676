/*
 * Holds one registered extension (its script, handler and function names) in a process-wide
 * instance, and turns it into a profile script and a gate for page calls. InstallInto wraps
 * qwebchannel.js, the bridge's page side and the extension's code into one script for a profile.
 * Dispatch checks each call against the declared functions and the page's trusted origins, then
 * runs the handler inside a CScriptContext that names the caller. AnswerPrompt spots prompts that
 * carry the marker, strips the marker to get the function name, sends the prompt's value through
 * Dispatch and encodes a text or number answer with a type prefix.
 */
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

// Reads a Qt resource as UTF-8; a resource that cannot be opened gives empty text, so the
// assembled script lacks that part.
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
  static CPageScriptBridge s_bridge;
  return s_bridge;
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
  // The marker goes in as a JavaScript escape, so the script text holds the four characters
  // backslash, x, 0, 1 rather than the control character itself.
  bridge.replace(QStringLiteral("@@MARKER@@"), QStringLiteral("\\x01kwbridge:"));
  bridge.replace(QStringLiteral("@@ANSWERED_AT_ONCE@@"), QString::fromStdWString(kwcore::AnsweredAtOnceLiteral()));
  // One closure holds the page side's `native`, so the page never sees it.
  return ResourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QStringLiteral("\n(function () {\n") + bridge +
         QStringLiteral("\n") + QString::fromStdWString(m_code) + QStringLiteral("\n})();\n");
}

void CPageScriptBridge::InstallInto(QWebEngineProfile* profile) const {
  // With no registered code there is nothing to install, so a profile gets the script only after
  // RegisterExtension.
  if (!profile || m_code.empty()) return;
  QWebEngineScript script;
  script.setName(QString::fromStdWString(m_name));
  script.setSourceCode(ProfileScript());
  // Injection at document creation makes the page objects exist before any of the page's own
  // scripts run.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  profile->scripts()->insert(script);
}

bool CPageScriptBridge::Dispatch(CKWWebPage* page, const QUrl& caller, const std::wstring& function,
                                 const std::vector<CScriptValue>& arguments, CScriptValue& retval) {
  // Undeclared functions are refused before the trust check, so only calls of declared functions
  // can reach the log.
  if (!page || !m_handler || !m_functions.count(function)) return false;
  const std::wstring callerName = CallerName(caller);
  if (!page->Trust().IsTrusted(caller)) {
    LogToChannel(kCoreChannel, L"Page call %s from %s dropped: the caller is not trusted", function.c_str(),
                 callerName.c_str());
    return false;
  }
  // The context lives until Execute returns, so the handler sees this page and caller name through
  // CScriptContext::Current(); the exception text is not read.
  CScriptContext context(page, callerName);
  std::wstring exception;
  return m_handler->Execute(function, CScriptValue(), arguments, retval, exception);
}

bool CPageScriptBridge::AnswerPrompt(CKWWebPage* page, const QUrl& securityOrigin, const QString& message,
                                     const QString& value, QString* result, bool* answered) {
  *answered = false;
  // A prompt without the marker is the page's own, and returning false leaves it to the page.
  if (!message.startsWith(PromptMarker())) return false;
  CScriptValue retval;
  // The prompt's value becomes the single text argument; a refused or unhandled call still returns
  // true with answered false, so the prompt stays treated as the bridge's.
  if (!Dispatch(page, page->CallerOf(securityOrigin), message.mid(PromptMarker().size()).toStdWString(),
                {CScriptValue::String(value.toStdWString())}, retval))
    return true;
  // Only texts and ints become an answer, as "s:" plus the text or "i:" plus the number (an int 0
  // gives "i:0"); an undefined result leaves answered false.
  if (retval.IsString()) {
    *result = QStringLiteral("s:") + QString::fromStdWString(retval.GetStringValue());
    *answered = true;
  } else if (retval.IsInt()) {
    *result = QStringLiteral("i:") + QString::number(retval.GetIntValue());
    *answered = true;
  }
  return true;
}
