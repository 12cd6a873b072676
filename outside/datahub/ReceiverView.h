// The centre's receiver window (GetReceiverWnd): a FrameKit view that is no workspace. It is
// a hidden message-only window, so it never shows and never takes the environment's workspace
// host; what it is for is CViewManager::PostBroadcastCommand, which posts to the view and
// broadcasts on the Qt layer's bus when the loop turns.
#pragma once

#include "FrameKit.h"

namespace datahub {

class CReceiverView : public CViewManager {
 public:
  // The view with its window, or null (logged) when the window cannot be made. The view ends
  // (deletes itself) with its window.
  static CReceiverView* Create();

  int OnCreate(LPCREATESTRUCTW cs) override;
};

}  // namespace datahub
