// A static control drawn as a web link (blue, underlined, hand cursor). A click opens
// m_strURL in the desktop's browser and then posts m_nNotifyMsg (when not 0) to the parent.
// Only an http or https address is opened: anything else (a file, a program, another scheme)
// counts as no address, which neither opens anything nor notifies the parent.
#pragma once

#include "platform/mfc.h"

class CHyperLnk : public CStatic {
 public:
  CString m_strURL;
  UINT m_nNotifyMsg = 0;

 protected:
  void PreSubclassWindow() override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
};
