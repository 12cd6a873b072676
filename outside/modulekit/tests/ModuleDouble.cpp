// A module of the module protocol for the loader's tests. Built in variants (compile
// definitions): MODULE_NAME names it, MODULE_CLASS_ID is the one class id it makes,
// MODULE_WITHOUT_RELEASE leaves the Release export out, MODULE_INIT_FAILS makes Init answer
// E_FAIL. Each call is printed as a JSON line on standard output, where the host's lines go.
#include <cstdio>
#include <cwchar>
#include <new>

#include "ModuleKit.h"

namespace {

void Print(const char* call) {
  std::printf("{\"module\":\"%s\",\"call\":\"%s\"}\n", MODULE_NAME, call);
  std::fflush(stdout);
}

}  // namespace

MODULE_EXPORT HRESULT GetClassObject(void** out, const wchar_t* classId) {
  Print("GetClassObject");
  if (!out || *out || !classId || std::wcscmp(classId, MODULE_CLASS_ID) != 0) return E_FAIL;
  auto* object = new (std::nothrow) CUnknown();
  if (!object) return E_FAIL;
  object->SetName(L"" MODULE_NAME);
  object->AddRef();
  *out = static_cast<IUnknown*>(object);
  return S_OK;
}

MODULE_EXPORT HRESULT Init() {
  Print("Init");
#ifdef MODULE_INIT_FAILS
  return E_FAIL;
#else
  return S_OK;
#endif
}

#ifndef MODULE_WITHOUT_RELEASE
MODULE_EXPORT HRESULT Release() {
  Print("Release");
  return S_OK;
}
#endif
