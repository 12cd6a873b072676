// The process's environment: its members, its handle table and its command centre.
#include <map>
#include <mutex>
#include <utility>

#include "EnvKit.h"
#include "MiscKit.h"
#include "ModuleKit.h"
#include "outside/envkit/CommandCenter.h"
#include "outside/envkit/EnvBars.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/envkit/EnvServices.h"
#include "outside/recorder/CallRecord.h"
#include "platform/win32.h"

struct CGlobalEnv::CState {
  std::mutex handleLock;
  std::map<UINT, IUnknown*> handles;  // each holds one reference of the table's
  UINT nextHandle = 1;
  HWND commandCenter = nullptr;
  IUnknown* root = nullptr;                 // the root that built the environment, kept alive by it
  CModuleLoaderManager* modules = nullptr;  // the business modules the environment loaded itself
  std::wstring statusText;
};

namespace {

std::mutex s_envLock;
CGlobalEnv* s_env = nullptr;  // holds one reference while the environment exists

const UINT kLastHandle = 0x7FFFFFFF;

// A new service object at a count of 0, stored with the environment's reference.
template <class T, class... Args>
void Provide(IUnknown*& member, Args&&... args) {
  CGlobalEnv::SetMember(member, static_cast<IUnknown*>(new T(std::forward<Args>(args)...)));
}

}  // namespace

// Builds and ends the environment's parts; a friend, so the state stays out of the header.
class CGlobalEnvBuilder {
 public:
  static CGlobalEnv* Build() {
    envkit::CSettings settings = envkit::ReadSettings();
    auto* env = new CGlobalEnv();
    env->AddRef();
    env->m_pState = new CGlobalEnv::CState();
    if (settings.configOperator) Provide<CConfigOperator>(env->m_pConfigOperator);
    Provide<CQZPalette>(env->m_pQuotePalette, CQZPalette::PALETTE_QUOTE);
    Provide<CQZPalette>(env->m_pTradePalette, CQZPalette::PALETTE_TRADE);
    if (settings.inputHookGate) Provide<envkit::CInputHookGate>(env->m_pInputHookGate);
    Provide<envkit::CWindowToolFactory>(env->m_pWindowToolFactory, settings.bars);
    Provide<envkit::CHotKeyManager>(env->m_pHotKeyManager);
    Provide<envkit::CBusinessProcessor>(env->m_pBusinessProcessor, settings.handledMessages);
    Provide<envkit::CProductInfo>(env->m_pProductInfo);
    Provide<envkit::CDialogFactory>(env->m_pDialogFactory);
    env->m_bRemoteConfigLoaded = settings.remoteConfigLoaded;
    env->m_bSkipFrameBorder = settings.skipFrameBorder;
    env->m_bStartHidden = settings.startHidden;
    env->m_pState->commandCenter = envkit::CreateCommandCenter();
    return env;
  }

  // Closes the windows and lets go of every object the environment holds; the root last,
  // as it may end the module loader.
  static IUnknown* TakeApart(CGlobalEnv* env) {
    CGlobalEnv::CState* state = env->m_pState;
    envkit::DestroyCommandCenter(state->commandCenter);
    state->commandCenter = nullptr;
    envkit::DestroyBars();
    IUnknown** members[] = {&env->m_pConfigOperator,    &env->m_pQuotePalette,      &env->m_pTradePalette,
                            &env->m_pInputHookGate,     &env->m_pWindowToolFactory, &env->m_pHotKeyManager,
                            &env->m_pBusinessProcessor, &env->m_pProductInfo,       &env->m_pDialogFactory,
                            &env->m_pQDlgForgeFactory,  &env->m_pDataMgr,           &env->m_pElementEventProcessor};
    for (IUnknown** member : members) CGlobalEnv::SetMember(*member, nullptr);
    // After the objects they made (the dialog factory, the market-data centre).
    if (state->modules) std::exchange(state->modules, nullptr)->Release();
    env->m_hMainFrameWnd = env->m_hAuxTopWnd = env->m_hWorkspaceHostWnd = nullptr;
    std::map<UINT, IUnknown*> handles;
    {
      std::lock_guard<std::mutex> guard(state->handleLock);
      handles.swap(state->handles);
    }
    for (auto& entry : handles) entry.second->Release();
    return std::exchange(state->root, nullptr);
  }

  static void KeepRoot(CGlobalEnv* env, IUnknown* root) {
    if (env->m_pState->root || !root) return;
    root->AddRef();
    env->m_pState->root = root;
  }

  static bool ProvideFromModule(CGlobalEnv* env, IUnknown* CGlobalEnv::*member, const wchar_t* fileName,
                                const wchar_t* classId) {
    if (!env->m_pState) return false;
    if (env->*member) return true;
    CGlobalEnv::CState* state = env->m_pState;
    if (!state->modules) {
      state->modules = new CModuleLoaderManager();
      state->modules->AddRef();
    }
    IUnknown* object = nullptr;
    if (!state->modules->AddMoudle(fileName) ||
        !state->modules->GetClassObject(classId, reinterpret_cast<void**>(&object)) || !object) {
      envkit::LogLine(std::wstring(L"the module ") + fileName + L" gave no object for " + classId);
      return false;
    }
    CGlobalEnv::SetMember(env->*member, object);
    object->Release();  // the member holds it now
    return true;
  }
};

// Keeps the root alive with the environment it built (InitEnvRoot's side).
void EnvKitKeepRoot(CGlobalEnv* env, IUnknown* root) { CGlobalEnvBuilder::KeepRoot(env, root); }

bool EnvKitProvideFromModule(CGlobalEnv* env, IUnknown* CGlobalEnv::*member, const wchar_t* fileName,
                             const wchar_t* classId) {
  return CGlobalEnvBuilder::ProvideFromModule(env, member, fileName, classId);
}

CConfigOperator::CConfigOperator() = default;
CConfigOperator::~CConfigOperator() = default;

CGlobalEnv::CGlobalEnv() : m_pState(nullptr) {}

CGlobalEnv::~CGlobalEnv() { delete m_pState; }

CComPtr<CGlobalEnv> CGlobalEnv::GetGlobalEnv() {
  std::lock_guard<std::mutex> guard(s_envLock);
  return CComPtr<CGlobalEnv>(s_env);
}

CComPtr<CGlobalEnv> CGlobalEnv::InitGlobalEnv() {
  if (CComPtr<CGlobalEnv> existing = GetGlobalEnv()) return existing;
  // Built outside the lock: its windows' first messages may already ask for the environment.
  CGlobalEnv* built = CGlobalEnvBuilder::Build();
  {
    std::lock_guard<std::mutex> guard(s_envLock);
    if (!s_env) {
      s_env = built;
      built = nullptr;
    }
  }
  if (built) {  // another thread was first
    if (IUnknown* root = CGlobalEnvBuilder::TakeApart(built)) root->Release();
    built->Release();
  } else {
    outside::CCallRecord("EnvKit", "CGlobalEnv::InitGlobalEnv").Write();
  }
  return GetGlobalEnv();
}

void CGlobalEnv::UninitGlobalEnv() {
  CGlobalEnv* env = nullptr;
  {
    std::lock_guard<std::mutex> guard(s_envLock);
    env = std::exchange(s_env, nullptr);
  }
  outside::CCallRecord("EnvKit", "CGlobalEnv::UninitGlobalEnv").Arg("existed", env != nullptr).Write();
  if (!env) return;
  IUnknown* root = CGlobalEnvBuilder::TakeApart(env);
  env->Release();
  if (root) root->Release();
}

void CGlobalEnv::SetMember(IUnknown*& member, IUnknown* object) {
  if (object) object->AddRef();  // first: storing the object a member already holds keeps it
  IUnknown* old = std::exchange(member, object);
  if (old) old->Release();
}

BOOL CGlobalEnv::GetObjectByHandle(CComPtr<IUnknown>& out, UINT handle) {
  out.Release();
  if (!m_pState || handle == 0) return FALSE;
  std::lock_guard<std::mutex> guard(m_pState->handleLock);
  auto found = m_pState->handles.find(handle);
  if (found == m_pState->handles.end()) return FALSE;
  out = found->second;  // the caller's reference, taken while the table still holds one
  return TRUE;
}

UINT CGlobalEnv::RegisterObjectHandle(IUnknown* object) {
  if (!m_pState || !object) return 0;
  std::lock_guard<std::mutex> guard(m_pState->handleLock);
  // Handles are never given out twice, so a handle kept after its object left the table
  // can never name another object.
  if (m_pState->nextHandle > kLastHandle) {
    envkit::LogLine(L"the handle table has given out every handle");
    return 0;
  }
  UINT handle = m_pState->nextHandle++;
  object->AddRef();
  m_pState->handles[handle] = object;
  return handle;
}

BOOL CGlobalEnv::RemoveObjectHandle(UINT handle) {
  if (!m_pState) return FALSE;
  IUnknown* object = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_pState->handleLock);
    auto found = m_pState->handles.find(handle);
    if (found == m_pState->handles.end()) return FALSE;
    object = found->second;
    m_pState->handles.erase(found);
  }
  object->Release();  // outside the lock: its end may use the table
  return TRUE;
}

BOOL CGlobalEnv::PostCommandCenterMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND center = m_pState ? m_pState->commandCenter : nullptr;
  BOOL posted = center ? PostMessageW(center, message, wParam, lParam) : FALSE;
  outside::CCallRecord("EnvKit", "CGlobalEnv::PostCommandCenterMessage")
      .Arg("message", message)
      .Arg("wParam", static_cast<int64_t>(wParam))
      .Arg("lParam", static_cast<int64_t>(lParam))
      .Arg("posted", posted != FALSE)
      .Write();
  return posted;
}

void CGlobalEnv::SetStatusText(const std::wstring& text) {
  if (!m_pState) return;
  m_pState->statusText = text;
  envkit::ShowStatusText(text);
  outside::CCallRecord("EnvKit", "BottomBar::Status").Arg("text", text).Write();
}

std::wstring CGlobalEnv::GetStatusText() const { return m_pState ? m_pState->statusText : std::wstring(); }
