// The data manager's item lists: its tree, visible list, kind maps and highlight switch over the
// installation's list and the logon user's file (PkFormulaLists.h does the reading and writing).
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkFormulaLists.h"

#include <QSet>

bool CStockPKDataManager::loadPkListItemXml() {
  return ::loadPkListItemXml(pkDefaultFormulaListPath(), m_vecFormulaType, m_bHighLightSel);
}

bool CStockPKDataManager::loadPKListItemUserSavedXml() {
  const bool read =
      ::loadPKListItemUserSavedXml(pkUserFormulaListPath(getUserFolderName()), m_vecFormulaType, m_bHighLightSel);
  // The defaults stand in for a file that did not read; they are no choice of the user's.
  m_bUserFileUnread = !read;
  return read;
}

bool CStockPKDataManager::savePkListItemUserDataXml() {
  if (m_vecFormulaType.isEmpty()) return false;  // before asking for the user: no disk touched
  const bool saved =
      ::savePkListItemUserDataXml(pkUserFormulaListPath(getUserFolderName()), m_vecFormulaType, m_bHighLightSel);
  if (saved) m_bUserFileUnread = false;
  return saved;
}

void CStockPKDataManager::applyUserSavedFormulaItems(QMap<int, bool> selection) {
  ::applyUserSavedFormulaItems(m_vecFormulaType, std::move(selection));
}

void CStockPKDataManager::buildVisibleFormulaList(QVector<FormulaItem>& out) {
  ::buildVisibleFormulaList(m_vecFormulaType, out);
}

void CStockPKDataManager::buildFormulaKindMaps(const QVector<FormulaItem>& visible) {
  ::buildFormulaKindMaps(visible, m_mapQuoteFormula, m_mapNormalFormula, m_mapFinanceFormula);
}

void CStockPKDataManager::getVisibleFormulaTypes(QVector<FormulaType>& out) {
  ::getVisibleFormulaTypes(m_vecFormulaType, out);
}

bool CStockPKDataManager::getDefaultFormulaItems(QVector<int>& out) {
  return ::getDefaultFormulaItems(m_vecFormulaType, out);
}

bool CStockPKDataManager::applySelectedFormulaItems(const QVector<int>& ids) {
  QSet<int> before;
  for (const FormulaItem& item : m_vecVisibleFormula) before.insert(item.id);
  const QSet<int> after(ids.begin(), ids.end());
  QMap<int, bool> selection;
  for (int id : ids) selection.insert(id, true);
  applyUserSavedFormulaItems(selection);
  savePkListItemUserDataXml();  // a failed save is logged; the selection holds in memory

  const bool removed = !(before - after).isEmpty();
  const bool added = !(after - before).isEmpty();
  if (!removed && !added) return true;
  if (!added) {
    buildVisibleFormulaList(m_vecVisibleFormula);
    buildFormulaKindMaps(m_vecVisibleFormula);
    emit refreshFormulaList();
    return true;
  }
  const bool hadQuoteItems = !m_mapQuoteFormula.isEmpty();
  buildVisibleFormulaList(m_vecVisibleFormula);
  buildFormulaKindMaps(m_vecVisibleFormula);
  if (m_bHighLightSel) {
    for (int kind : {0, 1, 2}) calcBestValues(kind);
    emit refreshStockAllData(m_vecCurStock);
  }
  requestStockPKNormalData(m_vecCurStock);
  requestStockPKFinanceData(m_vecCurStock);
  emit refreshFormulaList();
  if (hadQuoteItems != !m_mapQuoteFormula.isEmpty()) {
    requestQuotePush(m_vecCurStock, false);
    requestQuotePush(m_vecCurStock, true);
  }
  return true;
}

void CStockPKDataManager::setHighLightSel(bool on) {
  m_bHighLightSel = on;
  savePkListItemUserDataXml();
  if (!on) return;  // the table repaints itself after switching off
  for (int kind : {0, 1, 2}) calcBestValues(kind);
  emit refreshStockAllData(m_vecCurStock);
}
