// The widgets of the stock PK dialog, built inside the frame's content widget: the tab row
// (two tab buttons, the tips, the save button) above the two pages, PK detail (comparison
// table beside the finance trend chart over the comparison chart) and PK history (the saved
// comparisons). Object names are the stylesheet's selectors.
#pragma once

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class CElementPkHistoryRecords;
class CElementPKCompare;
class CElementStockPkFinanceTrend;
class CStockPKList;
class CStockPKDataManager;

struct CStocksPKDlgUi {
  QVBoxLayout* verticalLayout_2 = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QWidget* widgetTopTab = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QPushButton* btnPKDetail = nullptr;
  QPushButton* btnPKHistory = nullptr;
  QHBoxLayout* horizontalLayout_5 = nullptr;
  QLabel* labelOnlySupportHSJTip = nullptr;
  QLabel* labelMaxHistoryCountTip = nullptr;
  QPushButton* btnSaveRecord = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QWidget* widgetPKDetail = nullptr;
  QHBoxLayout* horizontalLayout_4 = nullptr;
  CStockPKList* widgetPkList = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  CElementStockPkFinanceTrend* widgetStockPkFinanceTrend = nullptr;
  CElementPKCompare* widgetPkCompare = nullptr;
  CElementPkHistoryRecords* widgetPKHistory = nullptr;

  // The elements show `manager`'s comparison.
  void setupUi(QWidget* content, CStockPKDataManager& manager);
};
