// The splash picture of the update window, chosen for the screen's scale.
#include "COpFile.h"
#include "FileSystemUtil.h"
#include "platform/mfc.h"

bool COpFile::LoadSplashPicture(const std::wstring& installDir, CBitmap& bitmap, int scalePercent, int& scaleUsed) {
  std::wstring folder = installDir;
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  while (!folder.empty() && folder.back() == L'/') folder.pop_back();
  const std::wstring path = folder + L"\\" + m_strSplashBmpFile;
  std::wstring chosen = path;
  // A larger scale looks for a picture made for it ("name@150.bmp"), stepping down by 25.
  for (int step = scalePercent / 25 * 25; step > 100; step -= 25) {
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) break;
    std::wstring candidate = path.substr(0, dot) + win32::FormatW(L"@%d", step) + path.substr(dot);
    if (PathExists(candidate)) {
      chosen = candidate;
      scaleUsed = step;
      break;
    }
  }
  HBITMAP loaded = LoadBitmapFromFile(chosen.c_str());
  if (!loaded) return false;
  bitmap.Attach(loaded);
  return true;
}
