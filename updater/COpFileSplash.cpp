// COpFile: the update window's splash picture, drawn for the screen's scale when the
// installation has a variant for it.
#include "COpFile.h"
#include "SplashPicture.h"
#include "platform/mfc.h"

bool COpFile::LoadSplashPicture(const std::wstring& folder, CBitmap& bitmap, int scale, int& used) {
  const std::wstring path = FindSplashPicture(folder, m_strSplashBmpFile, scale, used);
  HANDLE picture = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  if (!picture) return false;
  bitmap.Attach(static_cast<HBITMAP>(picture));  // drops the picture it held
  return true;
}
