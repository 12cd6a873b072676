// The finance trend chart of the stock PK detail page ("widgetStockPkFinanceTrend"): one line
// per compared stock (at most five) of the close price, the interval change, PE (TTM) or PB
// (MRQ) over one month, three months or a year, with a hover marker and a tip of every stock's
// value that day. It asks the data centre's report for the data itself and follows the PK data
// manager only for the list of stocks.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QSet>
#include <QVector>
#include <cfloat>
#include <set>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkelements/FinanceTrendData.h"
#include "qshellkit/CKWWidget.h"

class CStockPKDataManager;
struct CElementStockPkFinanceTrendUi;

class QDLGFORGE_EXPORT CElementStockPkFinanceTrend : public CKWWidget {
  Q_OBJECT

 public:
  // Follows `manager`'s list of stocks; the manager outlives the chart.
  explicit CElementStockPkFinanceTrend(CStockPKDataManager& manager, QWidget* parent = nullptr);
  ~CElementStockPkFinanceTrend() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  bool receiveData(unsigned int code, QSharedPointer<IDataBase> data) override;
  bool recvBroadcast(int type, BROADCAST_DATA data) override;

  // What is shown (for tests and the host).
  const QVector<QString>& secuCodes() const { return m_secuCodes; }
  const std::set<int>& dates() const { return m_dates; }
  double minValue() const { return m_minValue; }
  double maxValue() const { return m_maxValue; }
  QRect plotRect() const { return m_plotRect; }
  // The text drawn in place of the chart: "暂无股票" without stocks, "暂无数据" while no data
  // can be asked for (the data centre's address is not set); empty while the chart draws.
  QString emptyText() const;
  QColor stockColor(int i) const { return i < m_stockColors.size() ? m_stockColors[i] : QColor(); }
  // The point of stock i at the g-th date, or a null point when it has none.
  QPoint seriesPoint(int stock, int g) const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  QString qssFile() override;

 private:
  CStockPKDataManager& m_manager;

  void onStockPKListChanged();
  void layOutLegend();
  void onCycleIndexChanged(int index);
  void onSeriesClicked(int series);
  void requestFinanceTrendData();
  // False when the answer is dropped (an earlier request's, or not usable data).
  bool onFinanceTrendAnswer(const QByteArray& body, const QString& url);
  bool parseFinanceTrendData(const QByteArray& body);
  void pruneStockData();
  void recalcValueRange();
  void resetRange();
  // The axis and plot rectangles from the drawing area's geometry.
  void updateChartRects();
  double seriesValue(const FinanceTrendRow& row) const;
  void drawSeries(QPainter& painter, const QMap<int, FinanceTrendRow>& rows);
  void showHoverTip(int index, const QPoint& mouse);
  void loadPaletteColors();
  QString stockNameOf(const QString& secuCode) const;
  bool hasRange() const { return !(m_minValue == DBL_MAX && m_maxValue == -DBL_MAX); }

  QVector<QString> m_secuCodes;
  FinanceTrendAnswer m_trendData;
  std::set<int> m_dates;
  double m_minValue = DBL_MAX;
  double m_maxValue = -DBL_MAX;
  int m_hoverIndex = -1;
  int m_intervalType = 1;
  int m_seriesType = ClosePrice;
  QVector<QColor> m_stockColors;
  QRect m_xAxisRect;
  QRect m_yAxisRect;
  QRect m_plotRect;
  QColor m_bkColor;
  QColor m_textColor;
  QColor m_lineColor;
  QString m_positiveStyle;
  QString m_negativeStyle;
  QString m_textStyle;
  QFont m_axisFont;
  QFont m_emptyFont;
  // The URL of the last request: an answer to an earlier one (another period or other stocks)
  // is dropped.
  QString m_lastUrl;
  // The last request could not be sent: the data centre's address is not set.
  bool m_noDataCentre = false;

  CElementStockPkFinanceTrendUi* m_pUi = nullptr;
};
