// The environment's element-event processor (CGlobalEnv::m_pElementEventProcessor): elements
// ask the host client to act through commands, such as "fszs" with the kind "COMMAND" to show
// a stock's chart. Nothing is answered back.
#pragma once

#include "CUnknown.h"
#include "OutsideExport.h"

class OUTSIDE_API IElementEventProcessor : public CUnknown {
 public:
  // `command` names what the host does, `params` is its parameter text (an XML fragment such
  // as "<params><code>600000</code><market>1</market>...</params>"), `kind` the command's kind.
  virtual void ProcessElementEvent(int source, const char* command, const char* params, const char* kind, int wParam,
                                   int lParam) = 0;
};
