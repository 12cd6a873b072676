// The module loader: modules of the program folder, loaded by full path, asked in order for
// the objects of their class ids.
#include <cwchar>
#include <string>

#include "LogKit.h"
#include "ModuleKit.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

void LogLine(const std::wstring& text) {
  LightLogger::CLogger* logger = LightLogger::CLogger::GetLogger(L"ModuleKit", LightLogger::LIGHT_LOG_FILE_RUNTIME);
  logger->WriteLogLine(text.c_str(), LightLogger::kDefaultLogLevel);
  logger->Release();
}

// A bare file name: no folder part, no drive, not "." or "..". Only such a name is looked
// for, and only in the program folder: a name with a folder could load a library from
// anywhere into the client.
bool IsBareFileName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

// An entry point found by name is untyped: converted through the generic function pointer.
template <class F>
F Bind(HMODULE library, const char* name) {
  using Generic = void (*)();
  return reinterpret_cast<F>(reinterpret_cast<Generic>(GetProcAddress(library, name)));
}

}  // namespace

CModuleLoaderManager::CModuleLoaderManager() = default;

CModuleLoaderManager::~CModuleLoaderManager() {
  for (auto module = m_modules.rbegin(); module != m_modules.rend(); ++module) {
    try {
      module->release();
    } catch (...) {
      LogLine(L"the Release of " + module->fileName + L" threw");
    }
  }
}

int CModuleLoaderManager::AddMoudle(const wchar_t* fileName) {
  try {
    std::wstring name = fileName ? fileName : L"";
    outside::CCallRecord record("ModuleKit", "CModuleLoaderManager::AddMoudle");
    record.Arg("fileName", fileName);
    auto refuse = [&](const char* reason, const std::wstring& why) {
      LogLine(L"AddMoudle(" + name + L"): " + why);
      record.Arg("added", false).Arg("reason", reason).Write();
      return 0;
    };
    if (!IsBareFileName(name)) return refuse("not a bare file name", L"not a bare file name, refused");
    std::wstring path = outside::ProgramFolder() + L"/" + name;
    record.Arg("path", path);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      return refuse("missing", L"no such library in the program folder: " + path);
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library) return refuse("not loaded", L"cannot load " + path + L", error " + std::to_wstring(GetLastError()));
    for (const CModule& module : m_modules) {
      if (module.library == library) {
        FreeLibrary(library);  // the loader's own reference stays
        record.Arg("added", true).Arg("already", true).Write();
        return 1;
      }
    }
    auto getClassObject = Bind<MODULE_GETCLASSOBJECT>(library, "GetClassObject");
    auto init = Bind<MODULE_INIT>(library, "Init");
    auto release = Bind<MODULE_RELEASE>(library, "Release");
    if (!getClassObject || !init || !release) {
      FreeLibrary(library);  // none of its code has run
      return refuse("no module exports", path + L" lacks GetClassObject, Init or Release");
    }
    HRESULT initialised = init();
    if (initialised < 0)
      return refuse("Init failed", L"Init of " + path + L" answered " + std::to_wstring(initialised));
    m_modules.push_back(CModule{name, library, getClassObject, release});
    record.Arg("added", true).Write();
    return 1;
  } catch (...) {
    return 0;
  }
}

int CModuleLoaderManager::GetClassObject(const wchar_t* classId, void** out) {
  try {
    outside::CCallRecord record("ModuleKit", "CModuleLoaderManager::GetClassObject");
    record.Arg("classId", classId).Arg("qtModuleAllowed", m_bQtModuleAllowed != 0);
    if (!classId || !out) {
      record.Arg("found", false).Write();
      return 0;
    }
    for (const CModule& module : m_modules) {
      void* object = nullptr;
      if (module.getClassObject(&object, classId) == S_OK && object) {
        *out = object;
        record.Arg("found", true).Arg("module", module.fileName).Write();
        return 1;
      }
    }
    LogLine(L"GetClassObject: no module makes " + std::wstring(classId));
    record.Arg("found", false).Write();
    return 0;
  } catch (...) {
    return 0;
  }
}
