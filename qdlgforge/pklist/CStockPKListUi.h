// The comparison table's form "CStockPKListClass", written out in code: a grid layout without
// margins holding the main table view.
#pragma once

#include <QGridLayout>
#include <QTableView>
#include <QWidget>

struct CStockPKListUi {
  QGridLayout* gridLayout = nullptr;
  QTableView* m_pStockPKTable = nullptr;

  void setupUi(QWidget* form);
};
