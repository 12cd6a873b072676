// The PK data manager's private state, for tests and benchmarks that lay a case out directly
// (cached values, best flags, the item maps) instead of driving it through answers and pushes:
//   CPkManagerState state(manager);
//   state.m_quoteDataCache[stock].direction = 1;
#pragma once

#include "qdlgforge/pkdata/CStockPKDataManager.h"

struct CPkManagerState {
  explicit CPkManagerState(CStockPKDataManager& manager)
      : m_vecFormulaType(manager.m_vecFormulaType),
        m_vecCurStock(manager.m_vecCurStock),
        m_vecSubscribedStock(manager.m_vecSubscribedStock),
        m_vecVisibleFormula(manager.m_vecVisibleFormula),
        m_mapQuoteFormula(manager.m_mapQuoteFormula),
        m_mapNormalFormula(manager.m_mapNormalFormula),
        m_mapFinanceFormula(manager.m_mapFinanceFormula),
        m_normalDataCache(manager.m_normalDataCache),
        m_financeDataCache(manager.m_financeDataCache),
        m_quoteDataCache(manager.m_quoteDataCache),
        m_normalCacheOrder(manager.m_normalCacheOrder),
        m_nValidDurationOfCacheData(manager.m_nValidDurationOfCacheData),
        m_nSameReqFilterTime(manager.m_nSameReqFilterTime),
        m_bHighLightSel(manager.m_bHighLightSel),
        m_strCurReport(manager.m_strCurReport) {}

  QVector<FormulaType>& m_vecFormulaType;
  QVector<STOCK_DEFINE>& m_vecCurStock;
  QVector<STOCK_DEFINE>& m_vecSubscribedStock;
  QVector<FormulaItem>& m_vecVisibleFormula;
  QMap<int, FormulaItem>& m_mapQuoteFormula;
  QMap<int, FormulaItem>& m_mapNormalFormula;
  QMap<int, FormulaItem>& m_mapFinanceFormula;
  std::unordered_map<STOCK_DEFINE, STOCK_PK_NORMAL_DATA, PkStockHash>& m_normalDataCache;
  std::unordered_map<STOCK_DEFINE, QMap<QString, STOCK_PK_FINANCE_DATA>, PkStockHash>& m_financeDataCache;
  std::unordered_map<STOCK_DEFINE, STOCK_PK_QUOTE_DATA, PkStockHash>& m_quoteDataCache;
  std::deque<STOCK_DEFINE>& m_normalCacheOrder;  // insertion order of m_normalDataCache
  int32_t& m_nValidDurationOfCacheData;
  int32_t& m_nSameReqFilterTime;
  bool& m_bHighLightSel;
  QString& m_strCurReport;
};
