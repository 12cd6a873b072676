// The core's exported engine functions, looked up by the loader under their plain names:
// they translate and forward, and one guard keeps every exception out of the host.
#include <exception>

#include "CoreRuntime.h"
#include "KWBrowserCoreExports.h"
#include "LiveBrowserRegistry.h"
#include "LogToChannel.h"

namespace {

// Returns what call returns. Any exception, standard or not, is logged under the export's name and
// answered with onFailure, so nothing is thrown into the host.
template <typename Call, typename Result>
Result Guarded(const wchar_t* name, Call call, Result onFailure) {
  try {
    return call();
  } catch (const std::exception& e) {
    LogToChannel(kCoreChannel, L"%s failed: %S", name, e.what());
  } catch (...) {
    LogToChannel(kCoreChannel, L"%s failed", name);
  }
  return onFailure;
}

}  // namespace

extern "C" {

KWBROWSERCORE_API int InitializeBrowserEngine(HINSTANCE instance) {
  // A throwing start reports 0, the same answer as an engine that is not running.
  return Guarded(
      L"InitializeBrowserEngine", [&] { return kwcore::StartBrowserEngine(instance); }, 0);
}

KWBROWSERCORE_API void ShutdownBrowserEngine() {
  Guarded(
      L"ShutdownBrowserEngine",
      [] {
        kwcore::StopBrowserEngine();
        // The true only gives Guarded a result type; the void export drops it.
        return true;
      },
      false);
}

KWBROWSERCORE_API void DoCefMessageLoop() {
  Guarded(
      L"DoCefMessageLoop",
      [] {
        kwcore::RunEngineLoopOnce();
        return true;
      },
      false);
}

KWBROWSERCORE_API int GetLiveBrowserCount() {
  return Guarded(
      L"GetLiveBrowserCount", [] { return LiveBrowserRegistry::Instance().LiveCount(); }, 0);
}

KWBROWSERCORE_API bool TryCloseCef() {
  // A throwing registry reports false, as if the windows did not close.
  return Guarded(
      L"TryCloseCef", [] { return LiveBrowserRegistry::Instance().CloseAllWindows(); }, false);
}

KWBROWSERCORE_API int ExcuteCefSubProcess(HINSTANCE instance) {
  // On failure it returns -1, negative like the engine's own answer for a process that is no
  // sub-process.
  return Guarded(
      L"ExcuteCefSubProcess", [&] { return kwcore::RunEngineSubProcess(instance); }, -1);
}
}
