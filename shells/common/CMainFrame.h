// The shell's main frame: an MDI frame holding the workspace (one document in one child
// frame). Here it is the plain frame the start-up needs: made from resource 128, its title
// kept as made, its environment set up by InitEnvironment. It takes WM_CLOSE from other
// processes, so a test or a script ends the shell as the user does. The bars, the frame
// messages of the business modules, the layout and the position memory belong to the main
// frame's own work.
#pragma once

#include "platform/mfc.h"

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame() = default;

  // The workspace: FALSE without the environment's configuration operator (no environment);
  // otherwise the application's first document template makes the document and its child
  // frame, shown (TRUE also without a template).
  BOOL InitEnvironment();
  // The border colour from the environment's palette; nothing yet for the plain frame.
  void UpdateBorderColor();

  int OnCreate(LPCREATESTRUCTW cs) override;
  // The title stays what LoadFrame gave (the document's name is not added).
  void OnUpdateFrameTitle(BOOL addToTitle) override;
};

