// The environment's outside objects as the comparison's elements and dialogs take them: narrowed
// by dynamic_cast and held by one reference for the caller's use; null when the environment or
// the object is missing (the caller then does nothing).
#pragma once

#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "elementkit/IElementEventProcessor.h"

inline CComPtr<CDataMgr> pkDataMgr() {
  CComPtr<CDataMgr> dataMgr;
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) dataMgr = dynamic_cast<CDataMgr*>(env->m_pDataMgr);
  return dataMgr;
}

inline CComPtr<IElementEventProcessor> pkElementEventProcessor() {
  CComPtr<IElementEventProcessor> processor;
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv())
    processor = dynamic_cast<IElementEventProcessor*>(env->m_pElementEventProcessor);
  return processor;
}
