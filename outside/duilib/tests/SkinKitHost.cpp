// Sets the skin as the trade client does at start-up and prints what the managers kept.
#include <cstdio>

#include "SkinKit.h"
#include "platform/win32.h"

int main() {
  std::wstring skin = DuiLib::CPaintManagerUI::GetInstancePath() + L"DuilibSkin";
  DuiLib::CPaintManagerUI::SetResourcePath(skin.c_str());
  DuiLib::CUIPaletteManager* palette = DuiLib::CUIPaletteManager::GetInstance(1);
  if (!palette) return 1;
  palette->SetSkinMode(1, false, false);
  bool same = DuiLib::CUIPaletteManager::GetInstance(0) == palette;
  std::printf("%s\n%d\n%d\n", win32::WideToUtf8(DuiLib::CPaintManagerUI::GetResourcePath()).c_str(),
              palette->GetSkinMode(), same ? 1 : 0);
  return 0;
}
