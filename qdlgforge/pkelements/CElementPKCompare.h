// The bar chart of the stock PK detail page ("widgetPkCompare"): the item selected in the
// comparison table, one bar per stock that has a value, a value axis with six labels, a zero
// line, the stock names under the bars and a tooltip with the stock's value text. Everything
// comes from the PK data manager: stocks and report period, the selected item, and the values
// whenever it signals new data. It sends no request of its own.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QVector>
#include <memory>

#include "StockDefine.h"
#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkelements/PKCompareValues.h"
#include "qshellkit/CKWWidget.h"

// One bar's data.
struct PKCompareValue {
  STOCK_DEFINE stock;
  double value = 0;
};

class QDLGFORGE_EXPORT CElementPKCompare : public CKWWidget {
  Q_OBJECT

 public:
  // Follows `manager`'s stocks, selected item and values; the manager outlives the chart.
  explicit CElementPKCompare(CStockPKDataManager& manager, QWidget* parent = nullptr);
  ~CElementPKCompare() override;

  bool initObject(WIDGET_ATTRI attri) override;
  bool recvBroadcast(int type, BROADCAST_DATA data) override;

  // Values from elsewhere than the data manager (tests); recalculates.
  void setValueSource(std::shared_ptr<IPKCompareValues> values);

  // What is drawn (for tests and the host).
  const QList<PKCompareValue>& values() const { return m_listValue; }
  const QList<QRectF>& barRects() const { return m_listBarRect; }
  double axisTop() const { return m_dAxisTop; }
  double axisBottom() const { return m_dAxisBottom; }
  QString unitText() const { return m_strUnit; }
  QString formulaName() const { return m_strFormulaName; }
  QColor barColor() const { return m_barColor; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QString qssFile() override;

 private slots:
  void onRefreshQuoteData(QVector<STOCK_DEFINE> vecStocks);
  void onRefreshStockPKNormalData(QVector<STOCK_DEFINE> vecStocks);
  void onRefreshStockPKFinanceData(QVector<STOCK_DEFINE> vecStocks);
  void onRefreshStockAllData(QVector<STOCK_DEFINE> vecStocks);
  void onRefreshFormulaList();
  void onCurrentStockPKListChanged();
  void onCurrentSelectedFormulaChanged(STOCK_PK_FORMULA_ID formulaID);

 private:
  void loadPalette();
  void connectDataManager();
  void recalculate();
  void layoutBars();
  QString formulaValueText(const STOCK_DEFINE& stock, int id);
  void paintTitle(QPainter& painter);
  void paintAxis(QPainter& painter, const QRectF& plot);
  void paintNamesAndBars(QPainter& painter, const QRectF& plot);

  QString m_strFormulaName;
  // By value: the bars are rebuilt on every recalculation.
  QList<PKCompareValue> m_listValue;
  bool m_bHasData = true;
  QList<QRectF> m_listBarRect;
  double m_dAxisTop = 0;
  double m_dAxisBottom = 0;
  double m_dBarGap = 0;
  QVector<STOCK_DEFINE> m_vecStock;
  QMap<STOCK_DEFINE, QString> m_mapStockName;
  QString m_strReport;
  CStockPKDataManager* m_pDataManager = nullptr;
  std::shared_ptr<IPKCompareValues> m_values;
  QColor m_bkColor;
  QColor m_markerColor;
  QColor m_textColor;
  QColor m_lineColor;
  QColor m_barColor;
  QColor m_nameColor;
  QFont m_emptyFont;
  QFont m_titleFont;
  QFont m_textFont;
  int m_nFormulaId = 10004;
  QString m_strUnit;
};
