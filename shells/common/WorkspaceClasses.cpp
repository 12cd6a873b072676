#include "WorkspaceClasses.h"

IMPLEMENT_DYNCREATE(CChildFrame, CWorkspaceFrame)
IMPLEMENT_DYNCREATE(COrbAppDoc, CWorkspaceDoc)
IMPLEMENT_DYNCREATE(COrbAppView, CViewManager)
