/*
 * Runs a page-object call by looking its name up in the page-function table. Functions answered at
 * once go to SaveString or GetString, which keep one text per caller name taken from the current
 * CScriptContext. Every other routed function is forwarded to the current page as a process
 * message.
 */
#include "CV8Handler.h"

#include "CKWWebPage.h"
#include "CScriptContext.h"
#include "IKWPageClient.h"
#include "PageFunctions.h"

CV8Handler::CV8Handler(std::shared_ptr<CAppRenderHandler> app) : m_pApp(std::move(app)) {}

bool CV8Handler::Execute(const std::wstring& name, const CScriptValue&, const std::vector<CScriptValue>& arguments,
                         CScriptValue& retval, std::wstring&) {
  struct CAnswered {
    PageFunctionId id;
    bool (CV8Handler::*answer)(const std::vector<CScriptValue>&, CScriptValue&);
  };
  static constexpr CAnswered kAnswered[] = {{PageFunctionId::kSaveString, &CV8Handler::SaveString},
                                            {PageFunctionId::kGetString, &CV8Handler::GetString}};
  // The build fails if kAnswered and the table's answered-at-once functions differ.
  static_assert(kwcore::CoversRoute(kAnswered, PageCallRoute::kAnsweredAtOnce),
                "CV8Handler answers exactly the page functions answered at once");

  const CPageFunction* function = kwcore::FindPageFunction(name);
  if (!function || function->route == PageCallRoute::kIgnored) return false;
  if (function->route == PageCallRoute::kAnsweredAtOnce) {
    for (const CAnswered& answered : kAnswered)
      if (answered.id == function->id) return (this->*answered.answer)(arguments, retval);
    return false;
  }
  CScriptContext* context = CScriptContext::Current();
  CKWWebPage* page = context ? context->GetPage() : nullptr;
  if (!page) return false;
  CKWProcessMessage message;
  message.name = name;
  // Each argument is sent as its string value, so an int argument arrives as empty text.
  for (const CScriptValue& argument : arguments) message.arguments.push_back(argument.GetStringValue());
  page->SendProcessMessage(message);
  return true;
}

bool CV8Handler::SaveString(const std::vector<CScriptValue>& arguments, CScriptValue& retval) {
  CScriptContext* context = CScriptContext::Current();
  if (!context) return false;
  // A later save from the same caller name replaces the earlier text, and a call with no argument
  // saves empty text; every save answers the int 0.
  m_strSaved[context->GetOrigin()] = arguments.empty() ? std::wstring() : arguments[0].GetStringValue();
  retval = CScriptValue::Int(m_nSaveResult);
  return true;
}

bool CV8Handler::GetString(const std::vector<CScriptValue>&, CScriptValue& retval) {
  // The key is not looked at: one text per origin.
  CScriptContext* context = CScriptContext::Current();
  if (!context) return false;
  auto saved = m_strSaved.find(context->GetOrigin());
  // An empty saved text counts as none: the call is unhandled, just as for a caller that never
  // saved.
  if (saved == m_strSaved.end() || saved->second.empty()) return false;
  retval = CScriptValue::String(saved->second);
  return true;
}
