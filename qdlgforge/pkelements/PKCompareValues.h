// Where the comparison chart reads the shown item and each stock's value of it. The data
// manager answers by default; tests hand values of their own.
#pragma once

#include <QString>

#include "StockDefine.h"
#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdata/PkFormulaRecords.h"

class CStockPKDataManager;

class QDLGFORGE_EXPORT IPKCompareValues {
 public:
  virtual ~IPKCompareValues() = default;
  // The item (an empty one when the id is not shown).
  virtual FormulaItem formulaItem(int id) = 0;
  // The display text of the item for the stock ("--" when it has none); `value`, when given,
  // receives its number or DBL_MAX. `report` is the period of finance items.
  virtual QString formulaValue(const STOCK_DEFINE& stock, int id, const QString& report, double* value) = 0;
};

// The data manager's items, caches and formatters.
class QDLGFORGE_EXPORT CPKCompareManagerValues : public IPKCompareValues {
 public:
  explicit CPKCompareManagerValues(CStockPKDataManager* manager) : m_manager(manager) {}
  FormulaItem formulaItem(int id) override;
  QString formulaValue(const STOCK_DEFINE& stock, int id, const QString& report, double* value) override;

 private:
  CStockPKDataManager* m_manager;
};
