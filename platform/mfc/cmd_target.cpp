/*
 * Gives CCmdTarget its runtime class and a command hook that handles nothing.
 */
#include "platform/mfc/cmd_target.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

BOOL CCmdTarget::OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) { return FALSE; }
