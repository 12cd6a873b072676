// One data row of the comparison table and one of its cells (StockPKModel.h lays them out).
#pragma once

#include <QString>
#include <QVector>

#include "qdlgforge/pkdata/PkFormulaRecords.h"

// A cell about to be recomputed holds exactly these defaults.
struct StockPKCell {
  QString text = QStringLiteral("--");
  bool best = false;
  int direction = 0;  // 1 up, -1 down, 0 otherwise
};

struct StockPKRow {
  QString groupName;  // the group or sub-group, shown in column 0
  FormulaItem item;
  bool firstInGroup = false;
  int groupRowCount = 0;       // on a group's first row: its number of rows; 0 on the others
  bool isSection = false;      // the row that announces the finance items (id 0, no cells)
  QVector<StockPKCell> cells;  // by stock position (column - 2)
};
