/*
 * Loads the splash bitmap chosen for the screen's scale from disk into an MFC bitmap.
 */
#include "SplashBitmap.h"

#include "SplashPicture.h"
#include "platform/mfc.h"

bool LoadSplashPicture(const std::wstring& folder, const std::wstring& splashFile, CBitmap& bitmap, int scale,
                       int& used) {
  const std::wstring path = FindSplashPicture(folder, splashFile, scale, used);
  HANDLE picture = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  // On failure the function returns before Attach, so the bitmap keeps whatever it held.
  if (!picture) return false;
  bitmap.Attach(static_cast<HBITMAP>(picture));  // drops the picture it held
  return true;
}
