// ModuleKit (ModuleKit.dll): the outside module loader. A module is a library of the program
// folder with three plain exports:
//   GetClassObject(void** out, const wchar_t* classId): a new object for the class-id text,
//     with one reference, in *out and S_OK; E_FAIL (leaving *out as it was) for an id it does
//     not make, a null text, or an out pointer that is null or already holds an object;
//   Init(): called once after loading; a negative result refuses the module;
//   Release(): called once when the loader ends.
// Calls are noted in the shared call log (library "ModuleKit"); errors go to the LogKit
// channel "ModuleKit".
#pragma once

#include <string>
#include <vector>

#include "CUnknown.h"
#include "OutsideExport.h"

typedef HRESULT (*MODULE_GETCLASSOBJECT)(void** out, const wchar_t* classId);
typedef HRESULT (*MODULE_INIT)();
typedef HRESULT (*MODULE_RELEASE)();

// Marks a module's three exports, which keep their plain names.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// The loader: a counted object that keeps the modules it loaded, in order. Used on one
// thread (the shell's UI thread).
class OUTSIDE_API CModuleLoaderManager : public CUnknown {
 public:
  CModuleLoaderManager();
  // Calls each module's Release, the last loaded first. Modules stay loaded to the end of the
  // process: objects they made may outlive the loader, as the environment outlives it.
  ~CModuleLoaderManager() override;

  // Loads the library of that bare file name from the program folder by its full path (never
  // from a search path or the working folder), binds its three exports and calls Init.
  // Non-zero on success or when that library is already loaded; 0 for a name with a folder
  // part, a missing file, a library without the three exports, or a failed Init.
  int AddMoudle(const wchar_t* fileName);
  // Asks each loaded module in turn for the class-id text; the first object given is stored
  // in *out (as IUnknown*, with one reference for the caller) and 1 returned. 0 and *out
  // untouched when no module makes it.
  int GetClassObject(const wchar_t* classId, void** out);

  // Whether the Qt layer may run in this process; set by the shell, kept for the modules.
  BYTE m_bQtModuleAllowed = 0;

 private:
  struct CModule {
    std::wstring fileName;
    HMODULE library;
    MODULE_GETCLASSOBJECT getClassObject;
    MODULE_RELEASE release;
  };
  std::vector<CModule> m_modules;
};
