/*
 * Extracts switch values from the raw command line by plain substring search: the parent's process
 * id and exe name, the replace target with its mode, and any switch's presence.
 * ParseClientSwitches reads the exe name only once a parent pid was found.
 */
#include "UpdaterCommandLine.h"

#include <cwchar>

namespace {

bool ValueOf(const std::wstring& line, const std::wstring& name, std::wstring& value) {
  size_t at = line.find(name);
  if (at == std::wstring::npos) return false;
  size_t end = line.find(L';', at);
  if (end == std::wstring::npos) return false;
  size_t start = at + name.size();
  // "/parentpid:1234;" gives 1234; a ";" right after the name gives empty text and still counts as
  // found.
  value = end > start ? line.substr(start, end - start) : std::wstring();
  return true;
}

}  // namespace

bool IsBareFileName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

ClientSwitches ParseClientSwitches(const std::wstring& commandLine) {
  ClientSwitches result;
  std::wstring value;
  if (!ValueOf(commandLine, L"/parentpid:", value)) return result;
  result.hasPid = true;
  // wcstol reads decimal digits; a value with none gives 0.
  result.pid = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
  if (!ValueOf(commandLine, L"/parentexename:", value)) return result;
  result.hasExeName = true;
  // An empty value is taken as an empty name. C:\x\app.exe is refused, while app.exe is kept.
  if (value.empty() || IsBareFileName(value)) result.exeName = value;
  else result.exeNameRefused = true;
  return result;
}

bool ParseReplaceSwitch(const std::wstring& commandLine, std::wstring& target, bool& autoMode) {
  // "/replace2:" does not contain "/replace:", so the second search is reached only when the first
  // fails.
  size_t at = commandLine.find(L"/replace:");
  size_t length = 9;
  autoMode = true;
  if (at == std::wstring::npos) {
    at = commandLine.find(L"/replace2:");
    length = 10;
    autoMode = false;
  }
  if (at == std::wstring::npos) return false;
  target = commandLine.substr(at + length);
  while (!target.empty() && target.back() == L'"') target.pop_back();
  size_t first = target.find_first_not_of(L'"');
  // The target keeps everything after the switch with its quotes trimmed: /replace:"C:\app" gives
  // C:\app, and text of quotes only gives empty text.
  target = first == std::wstring::npos ? std::wstring() : target.substr(first);
  return true;
}

bool HasSwitch(const std::wstring& commandLine, const wchar_t* name) {
  // Any occurrence counts, including one inside a longer switch, so "/auto" is also found in
  // "/auto2".
  return commandLine.find(name) != std::wstring::npos;
}
