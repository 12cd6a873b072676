// A function a browser core exports, looked up by its plain name in the loaded core. Nothing is
// cached: each call looks again, so a core the loader has forgotten is never called.
#pragma once

#include "platform/win32.h"

namespace kwloader {

// The export typed as `Function`; null (with the last error) when the core or the export is
// missing. Through void(*)(), which converts to every function pointer type without a warning.
template <class Function>
Function* CoreExport(HMODULE core, const char* name) {
  using Generic = void (*)();
  return reinterpret_cast<Function*>(reinterpret_cast<Generic>(GetProcAddress(core, name)));
}

}  // namespace kwloader
