/*
 * Keeps a per-thread chain of call contexts: construction makes this one current and destruction
 * restores the one it replaced, so nested calls unwind in order.
 */
#include "CScriptContext.h"

#include "CKWWebPage.h"

namespace {
thread_local CScriptContext* t_current = nullptr;
}

CScriptContext::CScriptContext(CKWWebPage* page, std::wstring origin)
    : m_page(page), m_origin(std::move(origin)), m_previous(t_current) {
  t_current = this;
}

CScriptContext::~CScriptContext() { t_current = m_previous; }

CScriptContext* CScriptContext::Current() { return t_current; }

CKWWebPage* CScriptContext::GetPage() const { return m_page.data(); }
