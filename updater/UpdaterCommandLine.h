// The updater's command-line switches. Each switch is found by a plain, case-sensitive
// search anywhere in the text; a value runs to the first ";" after its switch.
#pragma once

#include <string>

struct ClientSwitches {
  bool hasPid = false;          // "/parentpid:" with its ";"
  int pid = 0;                  // its value as _wtoi reads it
  bool hasExeName = false;      // "/parentexename:" with its ";"
  std::wstring exeName;         // its value when it is a bare file name, else empty
  bool exeNameRefused = false;  // a value with a folder part, which is never used
};

ClientSwitches ParseClientSwitches(const std::wstring& commandLine);

// "/replace:" (start the copy with "/auto") wins over "/replace2:" (with "/auto2"); the
// target is the rest of the line without surrounding double quotes.
bool ParseReplaceSwitch(const std::wstring& commandLine, std::wstring& target, bool& autoMode);

bool HasSwitch(const std::wstring& commandLine, const wchar_t* name);
// A file name without any folder part ("\", "/", ":") and not "." or "..".
bool IsBareFileName(const std::wstring& name);
