#include "qdlgforge/pkelements/PKCompareValues.h"

#include <cfloat>

#include "qdlgforge/pkdata/CStockPKDataManager.h"

FormulaItem CPKCompareManagerValues::formulaItem(int id) {
  return m_manager ? m_manager->getFormulaItem(id) : FormulaItem();
}

// By the item's kind, the stock's cached record of that kind through its formatter; "--" when
// the record is missing or the kind is another.
QString CPKCompareManagerValues::formulaValue(const STOCK_DEFINE& stock, int id, const QString& report, double* value) {
  if (value) *value = DBL_MAX;
  if (!m_manager) return QStringLiteral("--");
  switch (m_manager->getFormulaKind(id)) {
    case 0: {
      STOCK_PK_QUOTE_DATA record;
      if (m_manager->getStockQuoteData(stock, record)) return m_manager->formatQuoteValue(id, record, value);
      break;
    }
    case 1: {
      STOCK_PK_NORMAL_DATA record;
      if (m_manager->getStockNormalData(stock, record)) return m_manager->formatNormalValue(id, record, value);
      break;
    }
    case 2: {
      STOCK_PK_FINANCE_DATA record;
      if (m_manager->getStockFinanceData(stock, report, record))
        return m_manager->formatFinanceValue(id, record, value);
      break;
    }
    default: break;
  }
  return QStringLiteral("--");
}
