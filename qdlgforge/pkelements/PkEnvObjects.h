// The element event processor as the comparison's elements and dialogs take it for one use
// (see pkEnvObject); the centre is pkDataCentre's.
#pragma once

#include "elementkit/IElementEventProcessor.h"
#include "qdlgforge/pkdata/PkDataCentre.h"

inline CComPtr<IElementEventProcessor> pkElementEventProcessor() {
  return pkEnvObject<IElementEventProcessor>(&CGlobalEnv::m_pElementEventProcessor);
}
