/*
 * Builds the report request for a set of security codes and reads its JSON answer into per-stock
 * maps of rows keyed by trade date. It also supplies the arithmetic the chart uses to place them:
 * axis steps and ends, labels, and the mapping of dates and values to pixels. Values that fail
 * pkIsPlausible become NaN, so the chart leaves them out; rows without a readable date are dropped
 * while parsing. The functions keep no state, and the caller passes the range functions the min
 * and max of the values it shows.
 */
#include "qdlgforge/pkelements/FinanceTrendData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cmath>
#include <limits>

#include "qdlgforge/pkdata/PkNumberFormat.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The key's value when it is a JSON number a value can be, else NaN (left out of the chart).
double readJsonNumber(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  // A string, null or missing key gives NaN, as does a number that pkIsPlausible rejects.
  return value.isDouble() && pkIsPlausible(value.toDouble()) ? value.toDouble() : kNaN;
}

// The interval change comes as text; a number is taken as it is, anything else counts as 0,
// and a number no change can be ("1e308", "inf") as none (NaN).
double readRegionChange(const QJsonObject& object) {
  const QJsonValue value = object.value(QStringLiteral("REGION_CHANGE"));
  // A JSON number is taken directly and a string is parsed. "1.5" gives 1.5, while "abc", an empty
  // string, null or a missing key all give 0.
  bool ok = value.isDouble();
  double number = value.toDouble();
  if (value.isString()) number = value.toString().toDouble(&ok);
  if (!ok) return 0;
  return pkIsPlausible(number) ? number : kNaN;
}

FinanceTrendRow readRow(const QJsonObject& object) {
  FinanceTrendRow row;
  row.closePrice = readJsonNumber(object, QStringLiteral("CLOSE_PRICE"));
  row.peTtm = readJsonNumber(object, QStringLiteral("PE_TTM"));
  row.pbMrq = readJsonNumber(object, QStringLiteral("PB_MRQ"));
  row.regionChange = readRegionChange(object);
  // The first ten characters with dashes removed turn a "yyyy-MM-dd..." timestamp into "yyyyMMdd".
  // Text that does not read as an int leaves tradeDate 0, and the parser drops such rows.
  row.dateText = object.value(QStringLiteral("TRADE_DATE")).toString().left(10).remove(QLatin1Char('-'));
  bool ok = false;
  row.tradeDate = row.dateText.toInt(&ok);
  if (!ok) row.tradeDate = 0;
  return row;
}

}  // namespace

double financeTrendSeriesValue(const FinanceTrendRow& row, int series) {
  switch (series) {
    case ClosePrice: return row.closePrice;
    case RegionChange: return row.regionChange;
    case PeTtm: return row.peTtm;
    case PbMrq: return row.pbMrq;
    default: return kNaN;
  }
}

QString financeTrendUrl(const QString& base, const QStringList& codes, int intervalType) {
  QStringList quoted;
  // Empty codes are skipped; each other code is wrapped in double quotes.
  for (const QString& code : codes)
    if (!code.isEmpty()) quoted << QStringLiteral("\"%1\"").arg(code);
  if (quoted.isEmpty()) return QString();
  // The URL already holds "(SECUCODE in ", so this filter adds the quoted list and closes both
  // brackets. The interval type is padded to two digits, 1 becoming "01", and the whole filter is
  // percent-encoded.
  const QString filter = QStringLiteral("(") + quoted.join(QLatin1Char(',')) + QStringLiteral("))") +
                         QStringLiteral("(INTERVAL_TYPE=\"%1\")").arg(intervalType, 2, 10, QLatin1Char('0'));
  return base +
         QStringLiteral(
             "securities/api/data/v1/get?reportName=RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE"
             "&columns=SECUCODE,TRADE_DATE,REGION_CHANGE,CLOSE_PRICE,PE_TTM,PB_MRQ"
             "&filter=(SECUCODE%20in%20") +
         QString::fromLatin1(QUrl::toPercentEncoding(filter)) +
         QStringLiteral("&pageNumber=&pageSize=&sortTypes=&sortColumns=&source=SECURITIES&client=QZ");
}

bool parseFinanceTrendAnswer(const QByteArray& body, FinanceTrendAnswer& out, QString* reason) {
  auto fail = [reason](const char* why) {
    if (reason) *reason = QString::fromLatin1(why);
    return false;
  };
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  // A top-level JSON array parses, but object() then gives an empty object, which fails the next
  // check.
  if (error.error != QJsonParseError::NoError) return fail("the answer is not JSON");
  const QJsonObject root = document.object();
  if (!root.contains(QStringLiteral("result"))) return fail("the answer has no result");
  const QJsonValue data = root.value(QStringLiteral("result")).toObject().value(QStringLiteral("data"));
  if (!data.isArray() || data.toArray().isEmpty()) return fail("the answer has no data");

  for (const QJsonValue& entry : data.toArray()) {
    const QJsonObject stock = entry.toObject();
    const QString secuCode = stock.value(QStringLiteral("SECUCODE")).toString();
    const QJsonValue group = stock.value(QStringLiteral("GROUPLIST"));
    // Skipped stocks do not fail the answer, so true can come back with `out` unchanged. `out` is
    // never cleared: entries from an earlier call remain, and a repeated SECUCODE replaces the
    // earlier map.
    if (secuCode.isEmpty() || !group.isArray() || group.toArray().isEmpty()) continue;
    QMap<int, FinanceTrendRow> rows;
    for (const QJsonValue& day : group.toArray()) {
      const FinanceTrendRow row = readRow(day.toObject());
      if (row.tradeDate > 0) rows.insert(row.tradeDate, row);  // a later row of a date replaces it
    }
    out.insert(secuCode, rows);
  }
  return true;
}

double financeTrendStep(double range) {
  // A range of 5 gives step 1 and 0.05 gives 0.01. Anything from 1000 up, and NaN (every
  // comparison false), gives 1000.
  if (range < 0.1) return 0.01;
  if (range < 1) return 0.1;
  if (range < 10) return 1;
  if (range < 100) return 10;
  if (range < 1000) return 100;
  return 1000;
}

FinanceTrendRange financeTrendRange(double min, double max) {
  const double step = financeTrendStep(std::fabs(max - min));
  // The ends snap outward to the step. Min 3.2 and max 7.9 have range 4.7, so step 1, and the axis
  // runs from 3 to 8.
  return {std::floor(min / step) * step, std::ceil(max / step) * step};
}

QString financeTrendLabel(double value) { return QString::number(value, 'f', std::fabs(value) < 10 ? 1 : 0); }

QStringList financeTrendLabels(double min, double max) {
  constexpr int kLabels = 6, kMostExtraDecimals = 4;
  QStringList labels;
  for (int extra = 0; extra <= kMostExtraDecimals; ++extra) {
    labels.clear();
    for (int k = 0; k < kLabels; ++k) {
      // The six values are min plus k fifths of the range, for k from 0 to 5.
      const double value = (max - min) / 5 * k + min;
      labels << QString::number(value, 'f', (std::fabs(value) < 10 ? 1 : 0) + extra);
    }
    // When labels still repeat after four extra decimals, removeDuplicates has shortened the list,
    // and the size check below rebuilds all six by the base rule.
    if (labels.removeDuplicates() == 0 || !(max - min > 1e-6)) break;
  }
  if (labels.size() < kLabels) {  // equal labels of a flat axis, by the rule alone
    labels.clear();
    for (int k = 0; k < kLabels; ++k) labels << financeTrendLabel((max - min) / 5 * k + min);
  }
  return labels;
}

QString formatTradeDate(int date) {
  const QString text = QString::number(date);
  // 0, which an unread date is left as, has one digit and gives "-".
  if (text.size() != 8) return QStringLiteral("-");
  return QStringLiteral("%1-%2-%3").arg(text.mid(0, 4), text.mid(4, 2), text.mid(6, 2));
}

int financeTrendX(int g, int dates, const QRect& plot) {
  // Each date gets an equal band of width / dates, and the point sits in the band's middle. With
  // 10 dates on a 200-wide plot starting at 0, date 3 is at 3 * 20 + 10 = 70.
  const double step = double(plot.width()) / dates;
  return int(g * step + plot.left() + step * 0.5);
}

int financeTrendY(double value, double min, double max, const QRect& plot) {
  const double range = max - min;
  // A range within 1e-6 of zero puts every value on the middle line instead of dividing by almost
  // nothing.
  if (range >= -1e-6 && range <= 1e-6) return plot.bottom() - plot.height() / 2;
  // y grows downward, so min maps to the bottom and max to the top. Values outside min..max land
  // outside the plot.
  return plot.bottom() - int((value - min) / range * plot.height());
}

int financeTrendIndexAt(int x, int dates, const QRect& plot) {
  if (dates <= 0) return -1;
  const double step = double(plot.width()) / dates;
  // x left of the plot or past its right edge is clamped to the first or last band. On the plot
  // above, x 195 gives int(195 / 20) = 9.
  const int index = int((x - plot.left()) / step);
  return qBound(0, index, dates - 1);
}
