// The comparison items of the stock PK: one item, a sub-group of items and a group, as the
// item files hold them (PkFormulaLists.h reads and writes them).
#pragma once

#include <QString>
#include <QVector>

// One comparison item. `itemReqType` says where its value comes from: 0 quotes, 1 the custom
// PK report, 2 both, 3 the finance report, any other value nowhere (shown, never requested).
struct FormulaItem {
  QString name;
  QString reqType;  // the item's column in its report
  QString unit;
  bool visible = false;         // selected for display now
  bool visibleDefault = false;  // `visible` as the default list has it; never changed
  int itemReqType = 1;
  int highLightType = 0;  // 0 never, 1 highest, 2 lowest, 3 lowest non-negative is best
  int id = 0;             // 10001 to 10162
};

struct FormulaSubType {
  QString name;
  QVector<FormulaItem> items;
};

// A group holds its items directly or through its sub-groups; a group that has both is read
// through its direct items only (saving and the option dialog still show every item).
struct FormulaType {
  QString name;
  QVector<FormulaItem> items;
  QVector<FormulaSubType> subTypes;
};
