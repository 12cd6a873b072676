// The bridge to the Qt layer: QLinkCore's plain exports bound by name, and the DPI answers
// the browser and the Qt layer ask for.
#include <mutex>
#include <string>

#include "MiscKit.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

// Each call through these types trusts that the export has this signature. The address from
// GetProcAddress is cast, so a mismatch is not detected.
typedef int (*QtAppFunction)(CWinApp* app);
typedef bool (*SetDialogParamFunction)(int type, HWND parent, const void* param);
typedef bool (*ShowDialogFunction)(int type, HWND parent);

// Guards both s_qtAllowed and s_qlinkcore.
std::mutex s_lock;
// Allowed until setQtModuleState says otherwise. Each bridge call reads the flag once on entry.
bool s_qtAllowed = true;
// Loaded on the first successful bind and kept for the life of the process. This file never frees
// it.
HMODULE s_qlinkcore = nullptr;

bool QtAllowed() {
  std::lock_guard<std::mutex> guard(s_lock);
  return s_qtAllowed;
}

int64_t PointerNumber(const void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); }

// QLinkCore's export, or null with a logged reason. The library is loaded by its full path in
// the program folder, never through a search: a same-named library elsewhere on a search path
// or in the working folder would run inside the client with its rights.
template <class Function = QtAppFunction>
Function BindQLinkCore(const char* name, std::string& failure) {
  // The lock is held through the load and the lookup, so two threads cannot load the library
  // twice.
  std::lock_guard<std::mutex> guard(s_lock);
  // After a load fails, s_qlinkcore stays null, so the next bind tries the load again.
  if (!s_qlinkcore) {
    std::wstring path = outside::ProgramFolder() + L"/QLinkCore.dll";
    if (!PathFileExistsW(path.c_str())) {
      failure = "no library";
      misckit::LogLine(L"QLinkCore.dll is not in the program folder: " + path);
      return nullptr;
    }
    s_qlinkcore = LoadLibraryW(path.c_str());
    if (!s_qlinkcore) {
      failure = "not loaded";
      misckit::LogLine(
          win32::FormatW(L"cannot load %s, error %u", path.c_str(), static_cast<unsigned>(GetLastError())));
      return nullptr;
    }
  }
  // Through the generic function pointer type, as an entry point found by name is untyped.
  using Generic = void (*)();
  // A missing export gives null here, and the library stays loaded for later binds.
  auto function = reinterpret_cast<Function>(reinterpret_cast<Generic>(GetProcAddress(s_qlinkcore, name)));
  if (!function) {
    failure = "no export";
    misckit::LogLine(win32::FormatW(L"QLinkCore.dll has no %S", name));
  }
  return function;
}

}  // namespace

namespace QZDPI {

// Always answers 1. SetDPIAware and SetDPIAwareness below only write a call record and change
// nothing.
int IsSystemAware() { return 1; }

void SetDPIAware() {
  try {
    outside::CCallRecord("MiscKit", "QZDPI::SetDPIAware").Write();
  } catch (...) {}
}

void SetDPIAwareness(int awareness) {
  try {
    outside::CCallRecord("MiscKit", "QZDPI::SetDPIAwareness").Arg("awareness", static_cast<int64_t>(awareness)).Write();
  } catch (...) {}
}

}  // namespace QZDPI

namespace QBridgeInterface {

// The flag is set under the lock, and the record is written after the lock is released.
void setQtModuleState(bool allowed) {
  {
    std::lock_guard<std::mutex> guard(s_lock);
    s_qtAllowed = allowed;
  }
  try {
    outside::CCallRecord("MiscKit", "QBridgeInterface::setQtModuleState").Arg("allowed", allowed).Write();
  } catch (...) {}
}

bool installQtApp(CWinApp* app) {
  try {
    outside::CCallRecord record("MiscKit", "QBridgeInterface::installQtApp");
    record.Arg("app", PointerNumber(app));
    // The flag is checked before binding, so a process that is not allowed never loads QLinkCore.
    if (!QtAllowed()) {
      misckit::LogLine(L"the Qt layer is not allowed in this process");
      record.Arg("outcome", "not allowed").Write();
      return false;
    }
    std::string failure;
    QtAppFunction initQtApp = BindQLinkCore("initQtApp", failure);
    if (!initQtApp) {
      record.Arg("outcome", failure).Write();
      return false;
    }
    // initQtApp reports success with 0. Any other value is logged and makes this call answer
    // false.
    int result = initQtApp(app);
    record.Arg("outcome", "called").Arg("result", result).Write();
    if (result != 0) misckit::LogLine(L"initQtApp answered " + std::to_wstring(result));
    return result == 0;
  } catch (...) {
    return false;
  }
}

// -1 is the answer for the bridge's own failures. Otherwise the library's result is passed through
// unchanged, and that result may itself be -1.
int runQtApp(void* app) {
  try {
    outside::CCallRecord record("MiscKit", "QBridgeInterface::runQtApp");
    record.Arg("app", PointerNumber(app));
    if (!QtAllowed()) {
      record.Arg("outcome", "not allowed").Write();
      return -1;
    }
    std::string failure;
    QtAppFunction run = BindQLinkCore("runQtApp", failure);
    if (!run) {
      record.Arg("outcome", failure).Write();
      return -1;
    }
    // The record is written before the call, so it exists whatever the call does.
    record.Arg("outcome", "called").Write();
    // app arrives as void*, so the caller must pass a CWinApp for this cast to hold.
    return run(static_cast<CWinApp*>(app));
  } catch (...) {
    return -1;
  }
}

bool setQDialogParam(int type, HWND parent, const void* param) {
  try {
    outside::CCallRecord record("MiscKit", "QBridgeInterface::setQDialogParam");
    record.Arg("type", type).Arg("parent", PointerNumber(parent));
    if (!QtAllowed()) {
      record.Arg("outcome", "not allowed").Write();
      return false;
    }
    std::string failure;
    // The explicit template argument chooses the export's signature; without one, BindQLinkCore
    // uses QtAppFunction.
    auto set = BindQLinkCore<SetDialogParamFunction>("setQDialogParam", failure);
    if (!set) {
      record.Arg("outcome", failure).Write();
      return false;
    }
    // param is handed on as it is; what it points to depends on type.
    const bool taken = set(type, parent, param);
    record.Arg("outcome", "called").Arg("result", taken).Write();
    return taken;
  } catch (...) {
    return false;
  }
}

bool showQDialog(int type, HWND parent) {
  try {
    outside::CCallRecord record("MiscKit", "QBridgeInterface::showQDialog");
    record.Arg("type", type).Arg("parent", PointerNumber(parent));
    if (!QtAllowed()) {
      record.Arg("outcome", "not allowed").Write();
      return false;
    }
    std::string failure;
    auto show = BindQLinkCore<ShowDialogFunction>("showQDialog", failure);
    if (!show) {
      record.Arg("outcome", failure).Write();
      return false;
    }
    const bool shown = show(type, parent);
    record.Arg("outcome", "called").Arg("result", shown).Write();
    return shown;
  } catch (...) {
    return false;
  }
}

}  // namespace QBridgeInterface
