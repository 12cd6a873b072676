#include "platform/mfc/module_state.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

AFX_MODULE_STATE s_programState;
thread_local AFX_MODULE_STATE* t_current = nullptr;

// The chain of extension libraries. Kept for the life of the process: libraries detach
// during the process's exit, after this file's statics may have gone.
struct LibraryChain {
  std::mutex lock;
  std::vector<CDynLinkLibrary*> libraries;
};
LibraryChain& Chain() {
  static auto* s_chain = new LibraryChain;
  return *s_chain;
}

}  // namespace

AFX_MODULE_STATE* AfxGetAppModuleState() { return &s_programState; }
AFX_MODULE_STATE* AfxGetModuleState() { return t_current ? t_current : &s_programState; }

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(t_current) {
  t_current = state ? state : &s_programState;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_current = m_previous; }

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
  if (!module) return FALSE;
  state.hModule = module;
  state.hResource = module;
  state.bInitialized = TRUE;
  return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
  if (!state.bInitialized) return;
  std::vector<CDynLinkLibrary*> ending;
  {
    std::lock_guard<std::mutex> guard(Chain().lock);
    for (CDynLinkLibrary* library : Chain().libraries)
      if (library->m_hModule == state.hModule) ending.push_back(library);
  }
  // Deleted outside the lock: each destructor takes itself off the chain.
  for (CDynLinkLibrary* library : ending) delete library;
  state = AFX_EXTENSION_MODULE{};
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system) {
  std::lock_guard<std::mutex> guard(Chain().lock);
  Chain().libraries.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
  std::lock_guard<std::mutex> guard(Chain().lock);
  auto& libraries = Chain().libraries;
  libraries.erase(std::remove(libraries.begin(), libraries.end(), this), libraries.end());
}
