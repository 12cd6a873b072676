// The shell's configuration file app_cfg.xml ("config\app_cfg.xml" for orbapp,
// "tradeConfig\app_cfg.xml" for dealhost, relative to the program folder, which is the
// working folder by then). It is loaded once at the start and kept for the whole start-up;
// each key is read with MiscKit's QueryXMLText, so a key that is absent reads as "".
#pragma once

#include <pugixml.hpp>

#include <string>

#include "ShellKind.h"

// Keys, all under "/root/app/".
inline constexpr wchar_t kKeyObjectName[] = L"/root/app/object_name";         // ClientInstanceMutex, activation window
inline constexpr wchar_t kKeyLauncherTitle[] = L"/root/app/update_app_name";  // the launcher's window
inline constexpr wchar_t kKeyMappingName[] = L"/root/app/mapping_handle_name";   // the launcher's progress block
inline constexpr wchar_t kKeyCrashAppName[] = L"/root/app/name";                 // the crash reporter's name
inline constexpr wchar_t kKeyCrashOperation[] = L"/root/app/bugtrap_operation";  // "send", "showui", "save"

class CAppConfig {
 public:
  // The file's path relative to the program folder.
  static const wchar_t* RelativePath(SHELL_KIND kind);
  // Loads the kind's file; a file that is missing or not well-formed leaves the document
  // empty (every key then reads "") and is logged as an error.
  void Load(SHELL_KIND kind);
  std::wstring Query(const wchar_t* key) const;

 private:
  pugi::xml_document m_document;
};
