// The environment's objects as the stock comparison takes them for one use: narrowed by
// dynamic_cast, with a reference of the caller's; null when the environment or the object is
// missing (the caller then does nothing).
#pragma once

#include "EnvKit.h"
#include "datahub/CDataMgr.h"

// The environment's object `member` narrowed to T.
template <class T>
CComPtr<T> pkEnvObject(IUnknown* CGlobalEnv::*member) {
  CComPtr<T> object;
  if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) object = dynamic_cast<T*>((*env).*member);
  return object;
}

// The market-data centre.
inline CComPtr<CDataMgr> pkDataCentre() { return pkEnvObject<CDataMgr>(&CGlobalEnv::m_pDataMgr); }
