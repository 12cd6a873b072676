// The updater program: starts GDI+, runs the update window modally and ends with it.
#pragma once

#include "platform/mfc.h"

class CUpdateApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  ULONG_PTR m_gdiplusToken = 0;
  Gdiplus::GdiplusStartupInput m_gdiplusStartupInput;
};
