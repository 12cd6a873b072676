/*
 * Turns the core module's path into the folders the core uses and builds the engine's settings
 * from them. The core folder is the module path cut after its last separator. The application
 * folder is that folder with a trailing "NewCefEngine\" removed. Every engine path hangs below the
 * core folder, except the log, which goes below the application folder.
 */
#include "CoreFolders.h"

namespace kwcore {
namespace {

constexpr wchar_t kEngineFolderName[] = L"NewCefEngine";
// The 12 letters of the folder name plus the separator after it.
constexpr size_t kEngineFolderEnding = 13;  // "NewCefEngine\"

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring CoreFolderOfModulePath(const std::wstring& modulePath) {
  size_t last = modulePath.find_last_of(L"\\/");
  // "C:\a\b.dll" gives "C:\a\"; a path without any separator gives an empty folder.
  return last == std::wstring::npos ? std::wstring() : modulePath.substr(0, last + 1);
}

std::wstring ApplicationFolderOf(const std::wstring& coreFolder) {
  const size_t n = coreFolder.size();
  // Only the 12 characters before the final separator are compared, so "C:\P\NewCefEngine\" (n=18)
  // gives "C:\P\".
  if (n > kEngineFolderEnding && IsSeparator(coreFolder[n - 1]) &&
      coreFolder.compare(n - kEngineFolderEnding, kEngineFolderEnding - 1, kEngineFolderName) == 0)
    return coreFolder.substr(0, n - kEngineFolderEnding);
  return coreFolder;
}

EngineSettings EngineSettingsFor(const std::wstring& coreFolder, bool runningAsRoot) {
  EngineSettings settings;
  // The engine flag is 1 to turn the sandbox off.
  settings.no_sandbox = runningAsRoot ? 1 : 0;
  settings.browser_subprocess_path = coreFolder + L"KWWeb.exe";
  settings.multi_threaded_message_loop = 1;
  settings.cache_path = coreFolder + L"KWWeb\\Cache";
  settings.user_data_path = coreFolder + L"KWWeb\\UserData";
  settings.resources_dir_path = coreFolder + L"KWWeb\\Res";
  settings.locales_dir_path = coreFolder + L"KWWeb\\Locales";
  settings.locale = L"zh-CN";
  settings.accept_language_list = L"zh-CN";
  settings.log_file = ApplicationFolderOf(coreFolder) + L"Logs\\cef_debug.log";
  settings.log_severity = 3;  // warning
  return settings;
}

}  // namespace kwcore
