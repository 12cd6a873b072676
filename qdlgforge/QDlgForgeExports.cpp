// QDlgForge's module entries (ModuleKit.h): GetClassObject hands out a new dialog factory for
// QDlgForge's class id, Init and Release do nothing. They only translate and forward, and no
// exception reaches the loader.
#include <cwchar>
#include <new>

#include "ClassIds.h"
#include "ModuleKit.h"
#include "qdlgforge/CQDlgForge.h"
#include "qdlgforge/QDlgForge.h"

QDlgForge::QDlgForge() = default;
QDlgForge& QDlgForge::operator=(const QDlgForge&) { return *this; }
QDlgForge& QDlgForge::operator=(QDlgForge&&) { return *this; }

MODULE_EXPORT HRESULT GetClassObject(void** out, const wchar_t* classId) {
  try {
    if (!out || *out || !classId) return E_FAIL;
    if (std::wcscmp(classId, CLSID_QDLGFORGE) != 0) return E_FAIL;  // whole text, case included
    auto* factory = new (std::nothrow) CQDlgForge();
    if (!factory) return E_FAIL;
    factory->AddRef();
    *out = static_cast<IUnknown*>(static_cast<IQDlgForge*>(factory));
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

MODULE_EXPORT HRESULT Init() { return S_OK; }

MODULE_EXPORT HRESULT Release() { return S_OK; }
