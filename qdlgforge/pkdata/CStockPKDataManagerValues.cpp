// The data manager's values as the views show them: one text (and number) per item and stock,
// and the best-value flags of the items among the stocks under comparison.
#include <QtGlobal>

#include <cfloat>
#include <cmath>

#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkNumberFormat.h"
#include "qdlgforge/pkdata/PkReportColumns.h"

namespace {

// Tolerance for zero and for ties: isNearZero treats anything within one millionth of zero as
// zero, and findBestStocks counts values this close to each other as equal.
constexpr double kNearZero = 0.000001;
const QString kMissingText = QStringLiteral("--");

// How a number becomes text; STYLE_NONE and STYLE_TEXT fall to formatNumber's default branch, so a
// number in either style shows as "--".
enum ValueStyle {
  STYLE_NONE,
  STYLE_F0,
  STYLE_F2,
  STYLE_F4,
  STYLE_F4_TIMES_10,
  STYLE_BIG,
  STYLE_BIG_WHOLE,
  STYLE_INT,
  STYLE_TEXT
};

// DBL_MAX marks a double field that has no value; qFuzzyCompare compares relatively, so only
// values this close to DBL_MAX match.
bool isMissing(double value) { return qFuzzyCompare(value, DBL_MAX); }
bool isNearZero(double value) { return value >= -kNearZero && value <= kNearZero; }

// A number in its style; DBL_MAX, a number no value can be (pkIsPlausible) or one the caller
// found missing gives "--".
QString formatNumber(double number, ValueStyle style, bool whole, bool missing, double* value) {
  if (missing || isMissing(number) || !pkIsPlausible(number)) return kMissingText;
  if (style == STYLE_F4_TIMES_10) number *= 10;  // after the missing check: DBL_MAX x 10 is inf
  QString text;
  switch (style) {
    case STYLE_F0: text = pkFixedText(number, 0); break;
    case STYLE_F2: text = pkFixedText(number, 2); break;
    case STYLE_F4:
    case STYLE_F4_TIMES_10: text = pkFixedText(number, 4); break;
    case STYLE_BIG: text = formatBigNumber(number, whole); break;
    case STYLE_BIG_WHOLE: text = formatBigNumber(number, true); break;
    // Truncates toward zero: 12.9 gives "12" and -3.7 gives "-3".
    case STYLE_INT: text = QString::number(static_cast<qint64>(number)); break;
    default: return kMissingText;
  }
  // The value handed back is the number as shown (already times ten for STYLE_F4_TIMES_10); on
  // "--" it is left as it was, so the caller's DBL_MAX stays.
  if (value) *value = number;
  return text;
}

QString formatInteger(int64_t number, ValueStyle style, bool whole, double* value) {
  // INT64_MAX marks a missing integer field; it is checked before the conversion to double.
  if (number == INT64_MAX || !pkIsPlausible(static_cast<double>(number))) return kMissingText;
  // Whole numbers in STYLE_INT are printed from the integer itself, without going through a
  // double; other styles go through formatNumber.
  if (style == STYLE_INT) {
    if (value) *value = static_cast<double>(number);
    return QString::number(static_cast<qint64>(number));
  }
  return formatNumber(static_cast<double>(number), style, whole, false, value);
}

// Steps common to the three formatters: the whole-number flag from the item's unit, and "%"
// appended to a shown value.
template <class Build>
QString formatItem(const QMap<int, FormulaItem>& items, int id, double* value, Build build) {
  // Set first so that every path ending in "--" leaves DBL_MAX behind, which calcBestValues reads
  // as no value.
  if (value) *value = DBL_MAX;
  const auto item = items.constFind(id);
  const bool whole = item != items.constEnd() && item->unit == QStringLiteral("股");
  QString text = build(whole);
  // An empty text, such as an empty board name or text field, shows as "--".
  if (text.isEmpty()) text = kMissingText;
  // Only the "%" unit is appended: 12.34 with unit "%" shows "12.34%", while other units never
  // appear in the text.
  if (text != kMissingText && item != items.constEnd() && item->unit == QStringLiteral("%")) text += item->unit;
  return text;
}

// Ids not listed give STYLE_NONE, which formatColumn shows as "--" even when the item has a
// column.
ValueStyle normalStyleOf(int id) {
  switch (id) {
    // clang-format off
    case 10006: case 10062: return STYLE_TEXT;
    case 10007: case 10036: case 10045: case 10047: case 10058: case 10059: case 10060: case 10061: return STYLE_F2;
    case 10042: case 10043: case 10046: case 10057: return STYLE_BIG;
    case 10015: case 10016: case 10017: case 10018: case 10019: case 10020: case 10021: case 10022: case 10044:
      return STYLE_INT;
    case 10052: case 10053: case 10054: case 10055: return STYLE_BIG;
    // clang-format on
    case 10056: return STYLE_BIG_WHOLE;
    default: return STYLE_NONE;
  }
}

// The ranges are checked before the fallback, so any other id that has a finance column shows with
// two decimals.
ValueStyle financeStyleOf(int id) {
  if (id >= 10070 && id <= 10076) return STYLE_F4;
  if (id == 10160) return STYLE_F4_TIMES_10;
  if (id >= 10150 && id <= 10152) return STYLE_F0;
  if ((id >= 10080 && id <= 10089) || id == 10097) return STYLE_BIG;
  if (id == 10095) return STYLE_INT;
  return pkFinanceColumnOf(id) ? STYLE_F2 : STYLE_NONE;
}

// A report record's field of the item, in the item's style.
template <class Record>
QString formatColumn(const PkReportColumn<Record>* column, ValueStyle style, const Record& data, bool whole,
                     double* value) {
  // With no column or no style, formatColumn shows "--" and leaves the value untouched.
  if (!column || style == STYLE_NONE) return kMissingText;
  switch (column->kind) {
    case PK_COLUMN_DOUBLE: return formatNumber(data.*(column->number), style, whole, false, value);
    case PK_COLUMN_INT64: return formatInteger(data.*(column->integer), style, whole, value);
    // Text fields are returned as they are and set no value, so text items never take part in the
    // best-value comparison.
    case PK_COLUMN_TEXT: return data.*(column->text);
  }
  return kMissingText;
}

// Clears the flags of every record, then sets those of the stocks given.
template <class Cache>
void applyFlagsTo(Cache& cache, const QMap<STOCK_DEFINE, QMap<int, int>>& flags) {
  // Clearing first means a stock that is no longer best loses its old flag; records of stocks
  // absent from `flags` stay cleared.
  for (auto& entry : cache) entry.second.bestFlags.clear();
  for (auto it = flags.constBegin(); it != flags.constEnd(); ++it) {
    const auto record = cache.find(it.key());
    if (record != cache.end()) record->second.bestFlags = it.value();
  }
}

}  // namespace

// Kinds: 0 quote, 1 normal, 2 finance; the maps are searched in that order, and an id found in
// none counts as a quote item.
int CStockPKDataManager::getFormulaKind(int id) {
  // Computed from quotes although their inputs come with the custom report.
  if (id == 10034 || id == 10037) return 0;
  if (m_mapQuoteFormula.contains(id)) return 0;
  if (m_mapNormalFormula.contains(id)) return 1;
  if (m_mapFinanceFormula.contains(id)) return 2;
  return 0;
}

// The first map holding the id wins, in the order quote, normal, finance; an unknown id gives a
// default FormulaItem.
FormulaItem CStockPKDataManager::getFormulaItem(int id) {
  for (const QMap<int, FormulaItem>* map : {&m_mapQuoteFormula, &m_mapNormalFormula, &m_mapFinanceFormula}) {
    const auto item = map->constFind(id);
    if (item != map->constEnd()) return *item;
  }
  return FormulaItem();
}

// `out` is written only when the stock has a record; on false it is left unchanged.
bool CStockPKDataManager::getStockQuoteData(const STOCK_DEFINE& stock, STOCK_PK_QUOTE_DATA& out) {
  const auto record = m_quoteDataCache.find(stock);
  if (record == m_quoteDataCache.end()) return false;
  out = record->second;
  return true;
}

bool CStockPKDataManager::getStockNormalData(const STOCK_DEFINE& stock, STOCK_PK_NORMAL_DATA& out) {
  const auto record = m_normalDataCache.find(stock);
  if (record == m_normalDataCache.end()) return false;
  out = record->second;
  return true;
}

// Finance records are held per stock and then per report name, and both lookups must succeed.
bool CStockPKDataManager::getStockFinanceData(const STOCK_DEFINE& stock, const QString& reportName,
                                              STOCK_PK_FINANCE_DATA& out) {
  const auto entry = m_financeDataCache.find(stock);
  if (entry == m_financeDataCache.end()) return false;
  const auto record = entry->second.constFind(reportName);
  if (record == entry->second.constEnd()) return false;
  out = *record;
  return true;
}

QString CStockPKDataManager::formatQuoteValue(int id, const STOCK_PK_QUOTE_DATA& data, double* value) {
  return formatItem(m_mapQuoteFormula, id, value, [&](bool whole) -> QString {
    switch (id) {
      case 10001: {
        const bool missing = isNearZero(data.latest);  // no trade yet
        // Rounded before formatting, so the value handed back for comparison is the two-decimal
        // one the view shows.
        return formatNumber(roundDecimals(data.latest, 2), STYLE_F2, whole, missing, value);
      }
      case 10002: return formatNumber(data.changePercent, STYLE_F2, whole, false, value);
      case 10003: return data.boardName;
      case 10004:
        // A market value of zero is treated as missing and shows "--".
        return formatNumber(data.totalMarketValue, STYLE_BIG, whole, isNearZero(data.totalMarketValue), value);
      case 10005:
        return formatNumber(data.circulatingMarketValue, STYLE_BIG, whole, isNearZero(data.circulatingMarketValue),
                            value);
      case 10030: return formatNumber(data.pricePerBasicA, STYLE_F2, whole, false, value);
      case 10031: return formatNumber(data.pe, STYLE_F2, whole, false, value);
      case 10032: return formatNumber(data.valuePerBasicB, STYLE_F2, whole, false, value);
      case 10033: return formatNumber(data.pb, STYLE_F2, whole, false, value);
      case 10034: return formatNumber(data.valuePerOperateCash, STYLE_F2, whole, false, value);
      case 10035: return formatNumber(data.valuePerBasicC, STYLE_F2, whole, false, value);
      case 10037: return formatNumber(data.dividendYield, STYLE_F2, whole, false, value);
      case 10050: return formatNumber(data.totalShares, STYLE_BIG, whole, false, value);
      case 10051: return formatNumber(data.circulatingShares, STYLE_BIG, whole, false, value);
      // Quote ids without a case show "--" and set no value.
      default: return kMissingText;
    }
  });
}

QString CStockPKDataManager::formatNormalValue(int id, const STOCK_PK_NORMAL_DATA& data, double* value) {
  return formatItem(m_mapNormalFormula, id, value, [&](bool whole) {
    return formatColumn(pkNormalColumnOf(id), normalStyleOf(id), data, whole, value);
  });
}

QString CStockPKDataManager::formatFinanceValue(int id, const STOCK_PK_FINANCE_DATA& data, double* value) {
  return formatItem(m_mapFinanceFormula, id, value, [&](bool whole) {
    return formatColumn(pkFinanceColumnOf(id), financeStyleOf(id), data, whole, value);
  });
}

// For each visible item of this kind with a highlight type, gathers the current stocks' values,
// picks the best, and then replaces all of this kind's flags at once. Returns false only when
// highlighting is off, and then it leaves the flags untouched.
bool CStockPKDataManager::calcBestValues(int kind) {
  if (!m_bHighLightSel) return false;
  QMap<STOCK_DEFINE, QMap<int, int>> flags;
  for (const FormulaItem& item : m_vecVisibleFormula) {
    if (item.highLightType == 0 || getFormulaKind(item.id) != kind) continue;
    QMap<STOCK_DEFINE, double> values;
    for (const STOCK_DEFINE& stock : m_vecCurStock) {
      // Stays DBL_MAX when the stock has no record or its text is "--", which keeps the stock out
      // of `values`.
      double value = DBL_MAX;
      if (kind == 0) {
        STOCK_PK_QUOTE_DATA data;
        if (getStockQuoteData(stock, data)) formatQuoteValue(item.id, data, &value);
      } else if (kind == 1) {
        STOCK_PK_NORMAL_DATA data;
        if (getStockNormalData(stock, data)) formatNormalValue(item.id, data, &value);
      } else if (kind == 2) {
        STOCK_PK_FINANCE_DATA data;
        // Only the current report's record counts for finance items.
        if (getStockFinanceData(stock, m_strCurReport, data)) formatFinanceValue(item.id, data, &value);
      }
      if (!isMissing(value)) values.insert(stock, value);
    }
    QVector<STOCK_DEFINE> best;
    // Skipped when fewer than two stocks have values, when all values are equal, or when the
    // highlight type is unknown.
    if (!findBestStocks(values, item.highLightType, best)) continue;
    // A stock with an empty code gets no flag.
    for (const STOCK_DEFINE& stock : best)
      if (stock.code[0] != '\0') flags[stock][item.id] = 1;
  }
  // Called even when `flags` is empty, so flags left over from an earlier pass of this kind are
  // cleared.
  applyBestFlags(flags, kind);
  return true;
}

bool CStockPKDataManager::findBestStocks(const QMap<STOCK_DEFINE, double>& values, int highLightType,
                                         QVector<STOCK_DEFINE>& best) {
  best.clear();
  // With one value or none there is nothing to compare.
  if (values.size() <= 1) return false;
  const double first = values.first();
  bool allEqual = true;
  // Equality is judged against the first value within the tolerance, so 1.0000005 and 1.0 count as
  // equal.
  for (double value : values) allEqual = allEqual && std::fabs(value - first) <= kNearZero;
  if (allEqual) return false;  // nobody is best when all are equal
  // Type 1 picks the highest value; types 2 and 3 pick the lowest, and type 3 also skips negative
  // values.
  if (highLightType < 1 || highLightType > 3) return false;

  const bool highest = highLightType == 1;
  double bestValue = highest ? -DBL_MAX : DBL_MAX;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    const double value = it.value();
    if (highLightType == 3 && value <= -kNearZero) continue;  // negatives take no part
    // How far the value is ahead of the best so far (positive: better).
    const double lead = highest ? value - bestValue : bestValue - value;
    if (lead <= -kNearZero) continue;
    // A clear lead replaces the best so far; a lead within tolerance is a tie and is appended. For
    // type 1 with 5, 7 and 7.0000005: 7 clears [5], then 7.0000005 leads by 5e-7 and joins, giving
    // both sevens, while bestValue stays 7.
    if (lead > kNearZero) {
      best.clear();
      bestValue = value;
    }
    best.append(it.key());
  }
  // True even when `best` ends up empty, as with type 3 when every value is negative.
  return true;
}

void CStockPKDataManager::applyBestFlags(const QMap<STOCK_DEFINE, QMap<int, int>>& flags, int kind) {
  if (kind == 0) {
    applyFlagsTo(m_quoteDataCache, flags);
  } else if (kind == 1) {
    applyFlagsTo(m_normalDataCache, flags);
  } else if (kind == 2) {
    // For finance, only the current report's records are cleared and set; records of other reports
    // keep their flags.
    for (auto& entry : m_financeDataCache) {
      const auto record = entry.second.find(m_strCurReport);
      if (record != entry.second.end()) record->bestFlags.clear();
    }
    for (auto it = flags.constBegin(); it != flags.constEnd(); ++it) {
      const auto entry = m_financeDataCache.find(it.key());
      if (entry == m_financeDataCache.end()) continue;
      const auto record = entry->second.find(m_strCurReport);
      if (record != entry->second.end()) record->bestFlags = it.value();
    }
  }
}
