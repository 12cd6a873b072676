/*
 * Loads QLinkCore.dll once, from the folder of the calling module named by ownModule, under
 * s_lock. The handle stays in s_qlinkcore for the rest of the process. Each bind then looks up its
 * export by its plain name and casts it to the typed pointer.
 */
#include "outside/recorder/QLinkCoreBinding.h"

#include <mutex>

#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace outside {
namespace {

std::mutex s_lock;
HMODULE s_qlinkcore = nullptr;

// Through the generic function pointer type, as an entry point found by name is untyped.
using Generic = void (*)();

// The lock covers both the load and the lookup, so two first binds at once load the library a
// single time; `failure` is written only when null is returned.
Generic BindExport(const wchar_t* ownModule, const char* name, std::string& failure) {
  std::lock_guard<std::mutex> guard(s_lock);
  if (!s_qlinkcore) {
    std::wstring folder = ModuleFolder(ownModule);
    std::wstring path = folder + L"/QLinkCore.dll";
    // Checking that the file exists first gives a missing file its own reason, "no library", apart
    // from a load that fails.
    if (folder.empty() || !PathFileExistsW(path.c_str())) {
      failure = "no library";
      return nullptr;
    }
    s_qlinkcore = LoadLibraryW(path.c_str());
    if (!s_qlinkcore) {
      failure = "not loaded";
      return nullptr;
    }
  }
  // The lookup runs again on every bind; only the module handle is kept.
  auto function = reinterpret_cast<Generic>(GetProcAddress(s_qlinkcore, name));
  if (!function) failure = "no export";
  return function;
}

}  // namespace

QLinkSendDataFn BindQLinkSendData(const wchar_t* ownModule, std::string& failure) {
  return reinterpret_cast<QLinkSendDataFn>(BindExport(ownModule, "sendData", failure));
}

QLinkBroadcastMsgFn BindQLinkBroadcastMsg(const wchar_t* ownModule, std::string& failure) {
  return reinterpret_cast<QLinkBroadcastMsgFn>(BindExport(ownModule, "broadcastMsg", failure));
}

}  // namespace outside
