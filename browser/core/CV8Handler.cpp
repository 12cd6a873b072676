#include "CV8Handler.h"

#include "CKWWebPage.h"
#include "CScriptContext.h"
#include "IKWPageClient.h"

CV8Handler::CV8Handler(std::shared_ptr<CAppRenderHandler> app) : m_pApp(std::move(app)) {}

bool CV8Handler::Execute(const std::wstring& name, const CScriptValue&, const std::vector<CScriptValue>& arguments,
                         CScriptValue& retval, std::wstring&) {
  if (name.empty()) return false;
  if (name == L"GetUserID" || name == L"SetWindow" || name == L"SetFontSize") return false;
  CScriptContext* context = CScriptContext::Current();
  if (name == L"SaveString") {
    if (!context) return false;
    m_strSaved[context->GetOrigin()] = arguments.empty() ? std::wstring() : arguments[0].GetStringValue();
    retval = CScriptValue::Int(m_nSaveResult);
    return true;
  }
  if (name == L"GetString") {
    // The key is not looked at: one text per origin.
    if (!context) return false;
    auto saved = m_strSaved.find(context->GetOrigin());
    if (saved == m_strSaved.end() || saved->second.empty()) return false;
    retval = CScriptValue::String(saved->second);
    return true;
  }
  CKWWebPage* page = context ? context->GetPage() : nullptr;
  if (!page) return false;
  CKWProcessMessage message;
  message.name = name;
  for (const CScriptValue& argument : arguments) message.arguments.push_back(argument.GetStringValue());
  page->SendProcessMessage(message);
  return true;
}
