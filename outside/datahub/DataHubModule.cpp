// DataHub as a module of the module protocol (ModuleKit.h), so that the environment can make the
// market-data centre without linking the library that links it: GetClassObject hands out a new
// centre over the program folder's installation for DataHub's class id; Init and Release do
// nothing. They only translate and forward, and no exception reaches the loader.
#include <cwchar>

#include "ClassIds.h"
#include "ModuleKit.h"
#include "datahub/DataHubControl.h"
#include "outside/recorder/ProgramFolder.h"

MODULE_EXPORT HRESULT GetClassObject(void** out, const wchar_t* classId) {
  try {
    if (!out || *out || !classId) return E_FAIL;
    if (std::wcscmp(classId, CLSID_DATAHUB) != 0) return E_FAIL;  // whole text, case included
    CComPtr<CDataMgr> centre = CDataHubControl::CreateDataMgr(outside::ProgramFolder());
    if (!centre) return E_FAIL;
    centre->AddRef();  // the caller's reference
    *out = static_cast<IUnknown*>(centre.p);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

MODULE_EXPORT HRESULT Init() { return S_OK; }

MODULE_EXPORT HRESULT Release() { return S_OK; }
