// The widgets of the add-stocks dialog, built in code into the frame's content widget.
#pragma once

#include <QCoreApplication>

class CSearchEdit;
class CTagBar;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTableView;
class QVBoxLayout;
class QWidget;

// Holds raw pointers only; setupUi fills them, and the Qt parents own the objects, so nothing here
// deletes them.
struct CAddPKStocksDlgUi {
  // tr() in this struct translates under the context CAddPKStocksDlg, so its strings share the
  // dialog's translation context.
  Q_DECLARE_TR_FUNCTIONS(CAddPKStocksDlg)

 public:
  void setupUi(QWidget* content);

  QVBoxLayout* verticalLayout_2 = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QLabel* labelExistedStock = nullptr;
  CSearchEdit* widgetEditSearch = nullptr;
  CTagBar* widgetTagBar = nullptr;
  QWidget* widgetTab = nullptr;
  QHBoxLayout* horizontalLayout_4 = nullptr;
  QPushButton* btnRecommend = nullptr;
  QPushButton* btnSelfStocks = nullptr;
  QWidget* widgetHeader = nullptr;
  QHBoxLayout* horizontalLayout_6 = nullptr;
  QLabel* labelHeaderStockCode = nullptr;
  QLabel* labelHeaderStockName = nullptr;
  QPushButton* btnChangeBatch = nullptr;
  QSpacerItem* headerSpacer = nullptr;
  QHBoxLayout* horizontalLayout_5 = nullptr;
  QWidget* widgetStocksList = nullptr;
  QVBoxLayout* tableViewStocksPageVLayout = nullptr;
  QTableView* tableViewStocks = nullptr;
  QWidget* widgetBottom = nullptr;
  QHBoxLayout* horizontalLayout_7 = nullptr;
  QPushButton* btnConfirm = nullptr;
  QPushButton* btnCancel = nullptr;
  QWidget* widgetRecommendPkGroups = nullptr;
  QVBoxLayout* verticalLayoutRecommendPkGroups = nullptr;
  // "暂无数据" over the candidate table and in place of the pairs.
  QLabel* labelNoDataList = nullptr;
  QLabel* labelNoDataPairs = nullptr;
};
