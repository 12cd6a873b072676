// EnvKit as a module: the root object that builds the environment, and the module's three
// exports. The exports only translate and forward; nothing is thrown across them.
#include <cwchar>
#include <new>

#include "ClassIds.h"
#include "EnvKit.h"
#include "ModuleKit.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/recorder/CallRecord.h"

namespace {

class CEnvRootImpl : public CEnvRoot {
 public:
  // The first call decides the result and caches it; later calls return it without reading
  // settings or building again, so a first call with InitResult=0 makes every later call return 0.
  int InitEnvRoot() override {
    if (m_initialised) return m_result;
    m_initialised = true;
    envkit::CSettings settings = envkit::ReadSettings();
    if (settings.initResult == 0) {
      envkit::LogLine(L"InitEnvRoot: EnvKit.ini's InitResult is 0, no environment is built");
      m_result = 0;
    } else {
      // The root goes to EnvKitKeepRoot after building; the result is 1 only when InitGlobalEnv
      // gave an environment.
      CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv();
      EnvKitKeepRoot(env, this);
      m_result = env ? 1 : 0;
    }
    outside::CCallRecord("EnvKit", "CEnvRoot::InitEnvRoot").Arg("result", m_result).Write();
    return m_result;
  }

 private:
  bool m_initialised = false;
  int m_result = 0;
};

}  // namespace

MODULE_EXPORT HRESULT GetClassObject(void** out, const wchar_t* classId) {
  try {
    // The slot must be non-null and still empty, and only the root's class id is served.
    if (!out || *out || !classId || std::wcscmp(classId, CLSID_ENVKIT_ROOT) != 0) return E_FAIL;
    auto* root = new (std::nothrow) CEnvRootImpl();
    if (!root) return E_FAIL;
    // This single AddRef is the reference the caller owns.
    root->AddRef();
    *out = static_cast<IUnknown*>(root);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

MODULE_EXPORT HRESULT Init() {
  try {
    // Init and Release only note the call; a failing record is swallowed, and S_OK is returned
    // regardless.
    outside::CCallRecord("EnvKit", "Init").Write();
  } catch (...) {}
  return S_OK;
}

MODULE_EXPORT HRESULT Release() {
  try {
    outside::CCallRecord("EnvKit", "Release").Write();
  } catch (...) {}
  return S_OK;
}
