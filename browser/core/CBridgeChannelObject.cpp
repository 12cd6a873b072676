/*
 * Forwards the page channel's calls to the script bridge, passing the page and its current URL as
 * the caller, and reports calls the page side refused along with their length.
 */
#include "CBridgeChannelObject.h"

#include "CKWWebPage.h"
#include "CPageScriptBridge.h"

CBridgeChannelObject::CBridgeChannelObject(CKWWebPage* page) : QObject(page), m_page(page) {}

void CBridgeChannelObject::invoke(const QString& function, const QVariantList& arguments) {
  // Only string arguments keep their value: numbers, booleans, objects and null each become an
  // empty CScriptValue, so every argument keeps its position.
  std::vector<CScriptValue> values;
  for (const QVariant& argument : arguments)
    values.push_back(argument.type() == QVariant::String ? CScriptValue::String(argument.toString().toStdWString())
                                                         : CScriptValue());
  CScriptValue ignored;
  CPageScriptBridge::Instance().Dispatch(m_page, m_page->url(), function.toStdWString(), values, ignored);
}

void CBridgeChannelObject::refused(const QString& function, double characters) {
  CPageScriptBridge::Instance().NoteRefused(m_page, m_page->url(), function, static_cast<long long>(characters));
}
