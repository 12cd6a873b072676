/*
 * Picks the splash picture for a display scale by trying "@<percent>" variants from the scale's
 * 25-step downwards, falling back to the plain file.
 */
#include "SplashPicture.h"

#include "platform/win32.h"

namespace {

std::wstring WithScaleMark(const std::wstring& path, int step) {
  const std::wstring mark = L"@" + std::to_wstring(step);
  const size_t dot = path.rfind(L'.');
  const size_t separator = path.find_last_of(L"\\/");
  // A dot that lies before the last separator belongs to a folder name, so the mark goes at the
  // end: C:\a.b\splash gives C:\a.b\splash@150.
  if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) return path + mark;
  return path.substr(0, dot) + mark + path.substr(dot);
}

}  // namespace

std::wstring FindSplashPicture(const std::wstring& folder, const std::wstring& splashFile, int scale, int& used) {
  std::wstring base = folder;
  while (!base.empty() && base.back() == L'\\') base.pop_back();
  while (!base.empty() && base.back() == L'/') base.pop_back();
  const std::wstring plain = base + L"\\" + splashFile;
  while (scale > 100) {
    const int step = scale / 25 * 25;
    const std::wstring candidate = WithScaleMark(plain, step);
    if (PathFileExistsW(candidate.c_str())) {
      used = step;
      return candidate;
    }
    // For a scale of 170, @150 and then @125 are tried; the next scale is 100, which ends the
    // loop.
    scale = step - 25;
  }
  return plain;
}
