// The engine's settings record, given at its start. Paths are Windows-form wide texts (either
// separator). On Qt WebEngine the record maps to the one disk profile and the Chromium flags:
//   cache_path, user_data_path      the profile's cache and storage folders (made at the start)
//   accept_language_list            the profile's Accept-Language and navigator.languages
//   locale                          "--lang", the engine's user-interface language
//   log_file, log_severity          where the engine's Qt messages of that level and up go
//   no_sandbox                      "--no-sandbox"
// browser_subprocess_path, resources_dir_path and locales_dir_path are kept for the record:
// Qt WebEngine runs its own sub-process and finds its own resources and locales, and
// multi_threaded_message_loop is moot, as the Qt GUI thread is the engine's UI thread.
#pragma once

#include <string>

struct EngineSettings {
  int no_sandbox = 0;
  std::wstring browser_subprocess_path;
  int multi_threaded_message_loop = 0;
  std::wstring cache_path;
  std::wstring user_data_path;
  std::wstring resources_dir_path;
  std::wstring locales_dir_path;
  std::wstring locale;
  std::wstring accept_language_list;
  std::wstring log_file;
  // 1 verbose/info, 2 info, 3 warning, 4 error, 5 fatal (the engine's severities); 0 default.
  int log_severity = 0;
};
