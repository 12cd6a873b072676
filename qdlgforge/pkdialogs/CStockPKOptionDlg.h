// The comparison-item option dialog: the data manager's item groups as a tree with one
// navigation button per group, an add or delete button on every item, at least one item kept
// selected, the default selection on request, and on save (the button, Return or Enter) the
// new selection handed to the data manager, which stores and applies it. The factory keeps
// one dialog per parent and shows it again; every show rebuilds the tree from the manager, so
// a selection that was not saved is gone.
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include "qdlgforge/dialogbase/CDialogBase.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"

class QPushButton;
class QTreeWidgetItem;
struct CStockPKOptionDlgUi;

class QDLGFORGE_EXPORT CStockPKOptionDlg : public CDialogBase {
  Q_OBJECT

 public:
  // Shows and changes `manager`'s item selection; the manager outlives the dialog.
  explicit CStockPKOptionDlg(CStockPKDataManager& manager, QWidget* parent = nullptr);
  ~CStockPKOptionDlg() override;

  QString qssFile() override;
  // 135 (skin change) applies the stylesheet again; every type then goes to the frame.
  bool recvBroadcast(int type, BROADCAST_DATA data) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private slots:
  void onTreeScrollvalueChanged(int nValue);
  void onButtonSaveClicked();
  void onButtonCancelClicked();
  void onButtonDefaultClicked();
  void onButtonNavigationClick();
  void onItemSelectChang(STOCK_PK_FORMULA_ID nId);

 private:
  void initFormulaTree();
  void addFormulaItemRows(QTreeWidgetItem* parent, const QVector<FormulaItem>& items);
  QTreeWidgetItem* addRow(QTreeWidgetItem* parent, const QString& name, int id, int level, bool selected);
  void updateNavigationButtons(const QVector<FormulaType>& groups);
  // Checks exactly the navigation buttons whose text is `name`.
  void checkNavigationButton(const QString& name);

  CStockPKDataManager& m_manager;
  CStockPKOptionDlgUi* m_pUi = nullptr;
  QMap<int, QTreeWidgetItem*> m_mapItemRow;
  QMap<QString, QTreeWidgetItem*> m_mapTypeRow;
  QSet<int> m_setSelectedId;
  QVector<QPushButton*> m_vecNavigationButton;
};
