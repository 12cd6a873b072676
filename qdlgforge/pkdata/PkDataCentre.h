// The environment's market-data centre, as the PK data manager takes it for one use.
#pragma once

#include "EnvKit.h"
#include "datahub/CDataMgr.h"

// The centre with a reference of the caller's, or null when the environment has none.
inline CComPtr<CDataMgr> pkDataCentre() {
  CComPtr<CDataMgr> centre;
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) centre = dynamic_cast<CDataMgr*>(env->m_pDataMgr);
  return centre;
}
