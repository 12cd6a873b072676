// The script context a bridge call runs in: the page it came from and the origin of the
// frame that made it, as the engine reports them (never as the page says). The bridge sets
// it for the length of one call; CV8Handler reads it, as a V8 handler reads its current
// context.
#pragma once

#include <QPointer>

#include <string>

#include "KWBrowserCoreExport.h"

class CKWWebPage;

class KWBROWSERCORE_API CScriptContext {
 public:
  CScriptContext(CKWWebPage* page, std::wstring origin);
  ~CScriptContext();
  CScriptContext(const CScriptContext&) = delete;
  CScriptContext& operator=(const CScriptContext&) = delete;

  // The context of the call running on this thread; null outside a bridge call.
  static CScriptContext* Current();

  // Null once the page is gone.
  CKWWebPage* GetPage() const;
  const std::wstring& GetOrigin() const { return m_origin; }

 private:
  QPointer<CKWWebPage> m_page;
  std::wstring m_origin;
  CScriptContext* m_previous;
};
