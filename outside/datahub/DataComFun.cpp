// The centre's static helpers. Kinds and settings belong to the centre the environment holds;
// without it no stock is an A share and no setting is configured.
#include "datahub/DataComFun.h"

#include "outside/datahub/CDataHubMgr.h"

namespace {

// Six ASCII digits and then the end of the code.
bool IsSixDigits(const _STOCK_DEFINE& stock) {
  for (int i = 0; i < 6; ++i)
    if (stock.code[i] < '0' || stock.code[i] > '9') return false;
  return stock.code[6] == '\0';
}

}  // namespace

bool CDataComFun::IsAGu(const STK_PER* stock) {
  return stock && stock->nKind == STK_KIND_A_SHARE && IsSixDigits(stock->stock);
}

bool CDataComFun::IsAGu(unsigned char market, const char* code) {
  CComPtr<datahub::CDataHubMgr> centre = datahub::CDataHubMgr::FromEnvironment();
  return centre && IsAGu(centre->GetOneStkInfo(code, market));
}

bool CDataComFun::IsBJAGu(const STK_PER* stock) {
  return stock && stock->nKind == STK_KIND_BJ_A_SHARE && IsSixDigits(stock->stock);
}

bool CDataComFun::IsBJAGu(const char* code, unsigned char market) {
  CComPtr<datahub::CDataHubMgr> centre = datahub::CDataHubMgr::FromEnvironment();
  return centre && IsBJAGu(centre->GetOneStkInfo(code, market));
}

bool CDataComFun::GetLTG(const STK_PER* stock, double& shares) {
  if (!stock || !stock->bHasBasic) return false;
  shares = stock->basic.dCirculatingShares;
  return true;
}

bool CConfigMgrFun::GetConfigMgrSysIntValue(const wchar_t* key, int& value) {
  CComPtr<datahub::CDataHubMgr> centre = datahub::CDataHubMgr::FromEnvironment();
  return centre && key && centre->Settings().SysInt(key, value);
}
