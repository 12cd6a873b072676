// "股票PK": the stock PK dialog for a stock by the road every host takes (QLinkCore's exports
// through MiscKit's Qt bridge), with the environment's market-data centre and dialog factory
// loaded from their modules on first use.
#include <cstring>

#include "CPackager.h"
#include "ClassIds.h"
#include "EnvKit.h"
#include "IQDlgForge.h"
#include "MiscKit.h"
#include "StockDefine.h"
#include "outside/envkit/EnvActions.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/recorder/CallRecord.h"

namespace envkit {
namespace {

// "600000.SH" as a key: SH market 1, SZ and BJ market 0; a code of 1 to 15 digits.
bool ParseStock(const std::wstring& text, STOCK_DEFINE& stock) {
  const size_t dot = text.find(L'.');
  if (dot == std::wstring::npos || dot == 0 || dot > 15) return false;
  const std::wstring code = text.substr(0, dot), market = text.substr(dot + 1);
  for (wchar_t c : code)
    if (c < L'0' || c > L'9') return false;
  if (market == L"SH" || market == L"sh") stock.market = 1;
  else if (market == L"SZ" || market == L"sz" || market == L"BJ" || market == L"bj") stock.market = 0;
  else return false;
  std::memset(stock.code, 0, sizeof(stock.code));
  for (size_t i = 0; i < code.size(); ++i) stock.code[i] = static_cast<char>(code[i]);
  return true;
}

}  // namespace

void OpenStockPk(HWND frame, const std::wstring& stockText) {
  outside::CCallRecord record("EnvKit", "ToolBar::StockPK");
  record.Arg("stock", stockText);
  STOCK_DEFINE stock;
  if (!ParseStock(stockText, stock)) {
    LogLine(L"EnvKit.ini: PkStock is not a stock such as 600000.SH: " + stockText);
    record.Arg("outcome", "no stock").Write();
    return;
  }
  {
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    // The centre first: the dialogs ask the environment for it as they are made.
    if (!env || !EnvKitProvideFromModule(env, &CGlobalEnv::m_pDataMgr, L"DataHub.dll", CLSID_DATAHUB) ||
        !EnvKitProvideFromModule(env, &CGlobalEnv::m_pQDlgForgeFactory, L"QDlgForge.dll", CLSID_QDLGFORGE)) {
      record.Arg("outcome", "no dialog factory").Write();
      return;
    }
  }
  // The parameter is the caller's: read during the call, released here after.
  CComPtr<CPackager<_STOCK_DEFINE>> packager(new CPackager<_STOCK_DEFINE>(stock));
  const bool set = QBridgeInterface::setQDialogParam(DIALOG_TYPE_STOCKS_PK, frame, static_cast<IUnknown*>(packager.p));
  const bool shown = set && QBridgeInterface::showQDialog(DIALOG_TYPE_STOCKS_PK, frame);
  if (!shown) LogLine(L"the stock PK dialog did not open for " + stockText);
  record.Arg("outcome", shown ? "shown" : set ? "not shown" : "not set").Write();
}

}  // namespace envkit
