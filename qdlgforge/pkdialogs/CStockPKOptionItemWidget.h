// One row of the option dialog's item tree: a group (level 1: a mark and the name), a sub-group
// (level 2: a dot and the name) or a comparison item (level 3: the name with an add button
// while the item is not selected and a delete button while it is). Only item rows answer:
// their buttons and a left double click ask the dialog to toggle the item.
#pragma once

#include <QString>
#include <QWidget>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"

class QLabel;
class QMouseEvent;
class QPushButton;

class QDLGFORGE_EXPORT CStockPKOptionItemWidget : public QWidget {
  Q_OBJECT

 public:
  enum { LEVEL_GROUP = 1, LEVEL_SUB_GROUP = 2, LEVEL_ITEM = 3 };
  // What a row shows: its name and, on item rows, the item's id (0 on group rows).
  struct Record {
    QString name;
    int id = 0;
  };

  explicit CStockPKOptionItemWidget(QWidget* parent = nullptr);

  void initItem(const Record& record, int level, bool selected);
  // Shows the delete button for a selected item and the add button for one that is not;
  // nothing happens when the state is already `selected`, unless forced.
  void setItemSelected(bool selected, bool force = false);

  bool isItemSelected() const { return m_bSelected; }
  const QString& name() const { return m_strName; }
  int id() const { return m_nId; }

 signals:
  void itemSelectChanged(STOCK_PK_FORMULA_ID nId);

 public slots:
  void onBtnClickedAdd();
  void onBtnClickedDel();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void addItemButtons(bool selected);

  QPushButton* m_pBtnAdd = nullptr;
  QPushButton* m_pBtnDel = nullptr;
  QLabel* m_pLabelText = nullptr;
  QLabel* m_pLabelMark = nullptr;
  bool m_bSelected = false;
  QString m_strName;
  int m_nId = 0;
};
