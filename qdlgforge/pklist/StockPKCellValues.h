// Where the comparison table reads its values: the data manager's item kinds, cached records,
// best flags and display texts, for one item and stock at a time.
#pragma once

#include <QString>

#include "StockDefine.h"
#include "qdlgforge/pklist/StockPKRow.h"

class CStockPKDataManager;

// 0 quote, 1 custom report ("normal"), 2 finance report.
int pkFormulaKindOf(CStockPKDataManager& manager, int id);
// Fills `cell` (already holding the defaults) from the stock's record of the item's kind, the
// finance record of `report` for kind 2; leaves it as it is when there is no record.
void pkFillCell(CStockPKDataManager& manager, int kind, int id, const STOCK_DEFINE& stock, const QString& report,
                StockPKCell& cell);
