// How the client reaches the system library: an interface over loading, lookup and freeing
// that records the last error of each step, and its implementation over the Windows calls.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace quokka::webauthn::detail {

class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  virtual HMODULE Load(const std::wstring& path) = 0;
  virtual FARPROC GetProc(HMODULE module, const char* name) = 0;
  virtual void Free(HMODULE module) = 0;
  virtual DWORD LastError() const = 0;
};

class SystemModuleLoader : public ModuleLoader {
 public:
  HMODULE Load(const std::wstring& path) override;
  FARPROC GetProc(HMODULE module, const char* name) override;
  void Free(HMODULE module) override;
  DWORD LastError() const override { return m_lastError; }

 private:
  DWORD m_lastError = 0;
};

}  // namespace quokka::webauthn::detail
