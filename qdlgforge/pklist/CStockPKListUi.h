// The comparison table's form "CStockPKListClass", written out in code: a grid layout without
// margins holding the table view, whose item columns and heading row stay in place.
#pragma once

#include <QGridLayout>
#include <QWidget>

#include "qdlgforge/pklist/CFrozenTableView.h"

struct CStockPKListUi {
  QGridLayout* gridLayout = nullptr;
  CFrozenTableView* m_pStockPKTable = nullptr;

  void setupUi(QWidget* form);
};
