// The widgets of the finance trend chart, built inside the element: the row of value buttons,
// the period list, the drawing area with its hover tip (one date row and five stock rows), the
// legend of five entries and the note on short listings. Object names are the selectors of
// "element_stockpk_financetrend.qss".
#pragma once

#include <QList>

class CExComboBox;
class QButtonGroup;
class QLabel;
class QPushButton;
class QWidget;

struct CElementStockPkFinanceTrendUi {
  static constexpr int kRows = 5;  // stocks a legend and a tip can show

  QButtonGroup* buttonGroup = nullptr;
  // "btnClosePrice", "btnRegionChange", "btnPeTtm", "btnPbMrq": the series in their order.
  QList<QPushButton*> seriesButtons;
  CExComboBox* dropListCycle = nullptr;
  QWidget* widgetPaint = nullptr;
  QWidget* widgetTip = nullptr;
  QLabel* tipLabelTotal = nullptr;
  QList<QWidget*> tipRows;
  QList<QLabel*> tipNames;
  QList<QLabel*> tipValues;
  QWidget* legend = nullptr;
  QList<QWidget*> legendEntries;
  QList<QLabel*> legendLabels;
  QLabel* note = nullptr;

  void setupUi(QWidget* form);
};
