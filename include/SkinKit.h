// The skin library (SkinKit.dll): the DirectUI paint and palette managers that the trade
// client configures at start-up. Nothing is drawn by them here: the resource path and the
// skin mode are kept, and every call is noted in the shared call log.
#pragma once

#include <string>

#include "OutsideExport.h"

namespace DuiLib {

class OUTSIDE_API CPaintManagerUI {
 public:
  // The program folder with a trailing separator ("/opt/client/"), to which skin folder names
  // are appended.
  static std::wstring GetInstancePath();
  // The folder the skins' resources are read from; kept as given.
  static void SetResourcePath(const wchar_t* path);
  static std::wstring GetResourcePath();
};

class OUTSIDE_API CUIPaletteManager {
 public:
  // The process's palette manager, whatever the kind asked for; never null.
  static CUIPaletteManager* GetInstance(int kind);
  // Kept as given (mode 1: the trade client's skin); the two flags are kept with it.
  void SetSkinMode(int mode, bool repaint, bool notify);
  int GetSkinMode() const;

 private:
  CUIPaletteManager() = default;
  int m_nSkinMode = 0;
  bool m_bRepaint = false;
  bool m_bNotify = false;
};

}  // namespace DuiLib
