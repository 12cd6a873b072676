#include "qdlgforge/pklist/StockPKCellValues.h"

#include "qdlgforge/pkdata/CStockPKDataManager.h"

namespace {

bool isBest(const QMap<int, int>& flags, int id) { return flags.value(id, 0) != 0; }

}  // namespace

int pkFormulaKindOf(CStockPKDataManager& manager, int id) {
  if (id == 10034 || id == 10037) return 0;  // computed from quotes though listed with reports
  if (manager.m_mapQuoteFormula.contains(id)) return 0;
  if (manager.m_mapNormalFormula.contains(id)) return 1;
  if (manager.m_mapFinanceFormula.contains(id)) return 2;
  return 0;
}

// The display text from the manager's formatter of the item's kind ("--" for no value) and the
// best flag.
void pkFillCell(CStockPKDataManager& manager, int kind, int id, const STOCK_DEFINE& stock, const QString& report,
                StockPKCell& cell) {
  const STOCK_DEFINE key = pkCacheKeyOf(stock);
  if (kind == 0) {
    const auto found = manager.m_quoteDataCache.find(key);
    if (found == manager.m_quoteDataCache.end()) return;
    cell.text = manager.formatQuoteValue(id, found->second, nullptr);
    cell.best = isBest(found->second.bestFlags, id);
  } else if (kind == 1) {
    const auto found = manager.m_normalDataCache.find(key);
    if (found == manager.m_normalDataCache.end()) return;
    cell.text = manager.formatNormalValue(id, found->second, nullptr);
    cell.best = isBest(found->second.bestFlags, id);
  } else if (kind == 2) {
    const auto found = manager.m_financeDataCache.find(key);
    if (found == manager.m_financeDataCache.end() || !found->second.contains(report)) return;
    const STOCK_PK_FINANCE_DATA data = found->second.value(report);
    cell.text = manager.formatFinanceValue(id, data, nullptr);
    cell.best = isBest(data.bestFlags, id);
  }
}
