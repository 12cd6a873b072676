#include "ModuleStart.h"

#include <new>

#include "ClassIds.h"
#include "EnvKit.h"
#include "ModuleKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "platform/win32.h"

namespace {

// Whether two counted references name one object, as COM compares identities: by their
// IUnknown.
bool IsSameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  IUnknown* left = nullptr;
  IUnknown* right = nullptr;
  bool same = SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&left))) &&
              SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&right))) && left == right;
  if (left) left->Release();
  if (right) right->Release();
  return same;
}

// The root keeps the loader alive from here on.
void MakeLoaderTheRootsOwner(CEnvRoot* root, CModuleLoaderManager* loader) {
  if (IsSameObject(root->m_spOwner, loader)) return;
  IUnknown* owner = nullptr;
  if (FAILED(loader->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&owner)))) owner = nullptr;
  root->m_spOwner.Attach(owner);
}

}  // namespace

bool IsQtModuleAllowed() {
  if (PathFileExistsW(CombinePath(GetModuleDir(), L"QtModuleForbidLoad.txt").c_str())) return false;
  return GetOsVersionNumber() > 60;
}

int InitModuleLoader(SHELL_KIND kind, bool qtAllowed) {
  auto* loader = new (std::nothrow) CModuleLoaderManager();
  if (!loader) return 0;
  loader->AddRef();
  if (!loader->AddMoudle(L"EnvKit.dll")) {
    loader->Release();
    return 0;
  }
  if (kind == SHELL_ORBAPP) loader->m_bQtModuleAllowed = qtAllowed ? 1 : 0;

  IUnknown* object = nullptr;
  loader->GetClassObject(CLSID_ENVKIT_ROOT, reinterpret_cast<void**>(&object));
  // Another module's object under EnvKit's id, or none, is no environment: it is not used.
  auto* root = dynamic_cast<CEnvRoot*>(object);
  if (!root) {
    WriteAppLine(L"EnvKit.dll gave no environment root object; the environment is not started");
    if (object) object->Release();
    loader->Release();
    return 0;
  }
  MakeLoaderTheRootsOwner(root, loader);
  int started = root->InitEnvRoot();
  root->Release();
  loader->Release();
  return kind == SHELL_DEALHOST ? started : 1;
}
