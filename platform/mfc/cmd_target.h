// CCmdTarget: an object that commands (WM_COMMAND of menus, accelerators and buttons) are
// routed to. OnCmdMsg plays the part of MFC's command map: a class handles its own command
// ids there and passes the rest to its base class, whose OnCmdMsg routes on (a frame to its
// active view, a view to its document, a document to its template, a frame at last to the
// application).
#pragma once

#include "platform/mfc/object.h"

struct AFX_CMDHANDLERINFO;

// The notification code of a plain command (the high word of WM_COMMAND's wParam).
#define CN_COMMAND 0

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // TRUE when the command was handled.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
};
