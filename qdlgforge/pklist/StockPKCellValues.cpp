/*
 * Fills one cell of the comparison table from the data manager's cached record of that item's
 * kind. It takes the display text, the best flag and, for two quote items, the direction.
 */
#include "qdlgforge/pklist/StockPKCellValues.h"

#include "qdlgforge/pkdata/CStockPKDataManager.h"

namespace {

// An id missing from the flag map counts as not best.
bool isBest(const QMap<int, int>& flags, int id) { return flags.value(id, 0) != 0; }

}  // namespace

int pkFormulaKindOf(CStockPKDataManager& manager, int id) { return manager.getFormulaKind(id); }

void pkFillCell(CStockPKDataManager& manager, int kind, int id, const STOCK_DEFINE& stock, const QString& report,
                StockPKCell& cell) {
  if (kind == 0) {
    STOCK_PK_QUOTE_DATA record;
    // Each kind returns before it touches the cell when the manager has no record, so the cell
    // keeps its defaults.
    if (!manager.getStockQuoteData(stock, record)) return;
    cell.text = manager.formatQuoteValue(id, record, nullptr);
    cell.best = isBest(record.bestFlags, id);
    // Only the price and its change carry a direction.
    if (id == 10001 || id == 10002) cell.direction = static_cast<int>(record.direction);
  } else if (kind == 1) {
    STOCK_PK_NORMAL_DATA record;
    if (!manager.getStockNormalData(stock, record)) return;
    cell.text = manager.formatNormalValue(id, record, nullptr);
    cell.best = isBest(record.bestFlags, id);
  } else if (kind == 2) {
    STOCK_PK_FINANCE_DATA record;
    if (!manager.getStockFinanceData(stock, report, record)) return;
    cell.text = manager.formatFinanceValue(id, record, nullptr);
    cell.best = isBest(record.bestFlags, id);
  }
}
