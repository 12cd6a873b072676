#include "qdlgforge/pkelements/PKCompareValues.h"

#include <cfloat>

#include "qdlgforge/pkdata/CStockPKDataManager.h"

// The item as the manager finds it: quote items first, then normal, then finance ones.
FormulaItem CPKCompareManagerValues::formulaItem(int id) {
  if (!m_manager) return FormulaItem();
  for (const QMap<int, FormulaItem>* kind :
       {&m_manager->m_mapQuoteFormula, &m_manager->m_mapNormalFormula, &m_manager->m_mapFinanceFormula}) {
    auto found = kind->constFind(id);
    if (found != kind->constEnd()) return found.value();
  }
  return FormulaItem();
}

// The manager's records carry no values yet: every stock reads as missing until its
// formatters are in.
QString CPKCompareManagerValues::formulaValue(const STOCK_DEFINE&, int, const QString&, double* value) {
  if (value) *value = DBL_MAX;
  return QStringLiteral("--");
}
