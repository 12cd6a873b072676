/*
 * Classifies an executable path as the new core's KWWeb.exe, the older core's, or neither. It
 * compares endings character by character after lower-casing and turning "/" into "\".
 */
#include "browser/loader/SubProcessPath.h"

#include <cwctype>

namespace kwloader {
namespace {

wchar_t Folded(wchar_t c) { return c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

// Does the path end in `ending` (lower case, backslashes), without regard to case or separator?
bool EndsWith(const std::wstring& path, const std::wstring& ending) {
  if (path.size() < ending.size()) return false;
  const size_t from = path.size() - ending.size();
  for (size_t i = 0; i < ending.size(); ++i)
    if (Folded(path[from + i]) != ending[i]) return false;
  return true;
}

}  // namespace

SubProcessCore SubProcessKind(const std::wstring& exePath) {
  static const std::wstring kName = L"\\kwweb.exe";
  static const std::wstring kNewCoreName = L"newcefengine\\kwweb.exe";
  if (!EndsWith(exePath, kName)) return SubProcessCore::kNone;
  // "newcefengine\kwweb.exe" is 22 characters, so at least one character must come before it;
  // "C:\A\NewCefEngine\KWWeb.EXE" gives kNew.
  if (exePath.size() > kNewCoreName.size() && EndsWith(exePath, kNewCoreName)) return SubProcessCore::kNew;
  return SubProcessCore::kOld;
}

}  // namespace kwloader
