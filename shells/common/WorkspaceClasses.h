// The workspace the main frame shows: one document in one child frame with one view, on
// FrameKit's bases, joined by the document template of resource 129. Here they are the plain
// classes the start-up needs; their own overrides belong to the main frame's work.
#pragma once

#include "FrameKit.h"

class CChildFrame : public CWorkspaceFrame {
  DECLARE_DYNCREATE(CChildFrame)
};

class COrbAppDoc : public CWorkspaceDoc {
  DECLARE_DYNCREATE(COrbAppDoc)
};

class COrbAppView : public CViewManager {
  DECLARE_DYNCREATE(COrbAppView)
};
