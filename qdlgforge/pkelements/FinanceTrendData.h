// The finance trend chart's data and rules as plain functions: the report request's URL, the
// answer's rows, the value axis and the value-to-pixel mapping.
#pragma once

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

#include "qdlgforge/QDlgForgeGlobal.h"

// One trading day of one stock.
struct FinanceTrendRow {
  double closePrice = 0;
  double peTtm = 0;
  double pbMrq = 0;
  double regionChange = 0;
  QString dateText;  // "20240105"
  int tradeDate = 0;
};

// Which value is shown (the order of the buttons, not of the row's fields).
enum FinanceTrendSeries { ClosePrice = 0, RegionChange = 1, PeTtm = 2, PbMrq = 3 };

// SECUCODE ("600000.SH") to trade date to row.
using FinanceTrendAnswer = QMap<QString, QMap<int, FinanceTrendRow>>;

// The row's value for the series; NaN for another series.
QDLGFORGE_EXPORT double financeTrendSeriesValue(const FinanceTrendRow& row, int series);

// The report's URL for the codes ("600000.SH") and INTERVAL_TYPE 1..3 under `base` (ending
// with "/"); empty when no code is given.
QDLGFORGE_EXPORT QString financeTrendUrl(const QString& base, const QStringList& codes, int intervalType);

// Reads the answer's body: the stocks it holds with their rows. False (with the reason) when the
// body is not JSON or has no "result" or no non-empty "data" array; stocks without a code or
// with an empty GROUPLIST are left out of `out`.
QDLGFORGE_EXPORT bool parseFinanceTrendAnswer(const QByteArray& body, FinanceTrendAnswer& out, QString* reason);

// The value axis for values from `min` to `max`: ends on multiples of a step of 0.01 to 1000
// chosen by the range. Kept in double: network values may be far beyond any integer.
struct FinanceTrendRange {
  double min = 0;
  double max = 0;
};
QDLGFORGE_EXPORT double financeTrendStep(double range);
QDLGFORGE_EXPORT FinanceTrendRange financeTrendRange(double min, double max);

// A value label: one decimal below 10 in magnitude, none from 10.
QDLGFORGE_EXPORT QString financeTrendLabel(double value);
// The six labels of the axis min..max, from the bottom: each by the rule above, with as many
// more decimals for all as it takes to tell the labels apart (12 to 16 is 12.0, 12.8, 13.6, ...
// rather than 12, 13, 14, 14, 15, 16). A flat axis keeps its equal labels.
QDLGFORGE_EXPORT QStringList financeTrendLabels(double min, double max);
// 20240105 as "2024-01-05"; "-" for any number that is not eight digits long.
QDLGFORGE_EXPORT QString formatTradeDate(int date);

// The x of the g-th of `dates` dates in `plot` (the middle of its band).
QDLGFORGE_EXPORT int financeTrendX(int g, int dates, const QRect& plot);
// The y of `value` in `plot` for the axis min..max; the middle height when the range is flat.
QDLGFORGE_EXPORT int financeTrendY(double value, double min, double max, const QRect& plot);
// The index of the date band under `x`, limited to 0..dates-1; -1 without dates.
QDLGFORGE_EXPORT int financeTrendIndexAt(int x, int dates, const QRect& plot);
