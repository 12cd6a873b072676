// The data manager's report answers: the answer object resolved through the environment's
// handle table, told apart by its key, the report API's JSON checked as a whole before any
// row is merged (a failure changes nothing), every column found written with a stamp per item,
// then the best values of the kind and a signal for the current stocks among those answered.
// Only the rows of the stocks the request named are read, at most kPkMostAnswerRows of them
// (PkAnswerScan.h), and the cache stays bounded after the rows as before them.
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>

#include "CPackager.h"
#include "EnvKit.h"
#include "datahub/AnswerRecords.h"
#include "datahub/RequestRecords.h"
#include "elementkit/ElementKit.h"
#include "platform/win32/time.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkAnswerScan.h"
#include "qdlgforge/pkdata/PkCacheOrder.h"
#include "qdlgforge/pkdata/PkJsonReaders.h"
#include "qdlgforge/pkdata/PkReportColumns.h"
#include "qshellkit/IDataBase.h"

namespace {

const wchar_t kHttpLead[] = L"[CStockPKDataManager][onReceiveHttpData]";
const wchar_t kNormalLead[] = L"[CStockPKDataManager][parseStockPKNormalData]";
const wchar_t kFinanceLead[] = L"[CStockPKDataManager][parseStockPKFinanceData]";

constexpr int kCodeNoData = 9201;
constexpr int kCodeRefused = 9501;

std::wstring wide(const QString& text) { return text.toStdWString(); }

// The log texts of the envelope's checks: the normal report's, and the finance report's with
// the report period.
enum EnvelopeFault { PARSE_ERROR, NOT_OBJECT, EMPTY_OBJECT, CODE, NO_RESULT, NO_DATA_ARRAY, EMPTY_DATA };

void logEnvelope(const QString* report, EnvelopeFault fault, int code = 0) {
  if (!report) {
    static const wchar_t* const texts[] = {
        L"parse is error",  L"parse jsonDocument.isObject", L"parse jsonRoot.size is zero", L"parse nCode = %d",
        L"result is error", L"data array is error",         L"data array is zero"};
    if (fault == CODE) WriteBusCommonLog(kNormalLead, texts[fault], code);
    else WriteBusCommonLog(kNormalLead, texts[fault]);
    return;
  }
  static const wchar_t* const texts[] = {
      L"parse error, strReportDate=%s",       L"parse document is not object, strReportDate=%s",
      L"root is zero, strReportDate=%s",      L"strReportDate=%s, nCode = %d",
      L"result is error, strReportDate=%s",   L"data array is error, strReportDate=%s",
      L"data array is zero, strReportDate=%s"};
  if (fault == CODE) WriteBusCommonLog(kFinanceLead, texts[fault], wide(*report).c_str(), code);
  else WriteBusCommonLog(kFinanceLead, texts[fault], wide(*report).c_str());
}

// The rows passed over, noted once per answer.
void logRowsLeft(const QString* report, const PkAnswerScan& scan) {
  if (scan.rowsNotAsked == 0 && scan.rowsOverBound == 0) return;
  const wchar_t format[] = L"rows of stocks not asked for: %d, rows beyond the first %d not read: %d%s";
  const std::wstring period = report ? L", strReportDate=" + wide(*report) : std::wstring();
  WriteBusCommonLog(report ? kFinanceLead : kNormalLead, format, scan.rowsNotAsked, kPkMostAnswerRows,
                    scan.rowsOverBound, period.c_str());
}

// The report API's envelope. True with the rows to merge; true with no rows for "no data"
// (9201); false for anything else that is not a non-empty "data" array. Only the rows of the
// security codes asked (all, without `askedCodes`) are read, at most kPkMostAnswerRows.
bool readEnvelope(const QByteArray& json, const QString* report, const QVector<QByteArray>* askedCodes,
                  QVector<QJsonObject>& rows) {
  rows.clear();
  PkAnswerScan scan;
  if (!pkScanAnswer(json, askedCodes, kPkMostAnswerRows, scan)) {
    logEnvelope(report, PARSE_ERROR);
    return false;
  }
  if (!scan.isObject) {
    logEnvelope(report, NOT_OBJECT);
    return false;
  }
  if (scan.isEmpty) {
    logEnvelope(report, EMPTY_OBJECT);
    return false;
  }
  // Read by the rule of every integer of an answer: -1 when missing or no number.
  const QJsonObject envelope{{QStringLiteral("code"), scan.code}};
  const int code = jsonInt(envelope, QStringLiteral("code"));
  if (code == kCodeRefused || code < 0 || code == kCodeNoData) {
    logEnvelope(report, CODE, code);
    return code == kCodeNoData;
  }
  if (!scan.resultIsObject) {
    logEnvelope(report, NO_RESULT);
    return false;
  }
  if (!scan.dataIsArray) {
    logEnvelope(report, NO_DATA_ARRAY);
    return false;
  }
  if (scan.dataSize == 0) {
    logEnvelope(report, EMPTY_DATA);
    return false;
  }
  logRowsLeft(report, scan);
  rows.reserve(scan.rows.size());
  for (const QByteArray& row : scan.rows) rows.append(QJsonDocument::fromJson(row).object());
  return true;
}

// Every column of the table found in the row: a value or null sets the field and stamps the
// item; a missing column or another type leaves both.
template <class Record>
void mergeRow(const QJsonObject& row, const std::vector<PkReportColumn<Record>>& columns, Record& record, quint64 now) {
  for (const PkReportColumn<Record>& column : columns) {
    const QString name = QLatin1String(column.name);
    bool set = false;
    switch (column.kind) {
      case PK_COLUMN_DOUBLE: set = jsonDouble(row, name, record.*(column.number)); break;
      case PK_COLUMN_INT64: set = jsonInt64(row, name, record.*(column.integer)); break;
      case PK_COLUMN_TEXT: set = jsonStringOrNull(row, name, record.*(column.text)); break;
    }
    if (set && column.id != 0) record.receivedTicks.insert(column.id, now);
  }
}

bool changed(double before, double after) { return !(std::fabs(after - before) <= 0.000001); }

}  // namespace

bool CStockPKDataManager::receiveData(unsigned int code, QSharedPointer<IDataBase> data) {
  if (!data) return false;
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) return false;
  // The answer's object handle travels in the value's low 32 bits.
  const auto* value = dynamic_cast<IDataRecvBase*>(data.data());
  const UINT handle = value ? static_cast<UINT>(value->m_nValue & 0xFFFFFFFF) : 0;
  CComPtr<IUnknown> answer;
  env->GetObjectByHandle(answer, handle);
  env.Release();
  if (code == REQUEST_CMD_URL) onReceiveHttpData(answer);
  else if (code == REQUEST_CMD_PUSH_FAV_DATA) onReceiveQuoteData(answer);
  return true;
}

bool CStockPKDataManager::onReceiveHttpData(IUnknown* answer) {
  auto* packaged = dynamic_cast<CPackager<_NEEDDATA_SAFE>*>(answer);
  auto* echo = packaged ? dynamic_cast<CPackager<_APPLY_URL>*>(packaged->m_data.spApply.p) : nullptr;
  const QString url = echo ? QString::fromStdWString(echo->m_data.strUrl.Str()) : QString();
  const QString key = echo ? QString::fromStdWString(echo->m_data.strKey.Str()) : QString();
  WriteBusCommonLog(kHttpLead, L"strUrl=%s, strkey=%s", wide(urlForLog(url)).c_str(), wide(key).c_str());
  if (!echo) return false;

  auto* body = dynamic_cast<CPackager<URL_DATA_SAFE_TAG>*>(packaged->m_data.spData.p);
  if (!body || body->m_data.nLength < 1 || body->m_data.vecData.empty()) {
    WriteBusCommonLog(kHttpLead, L"strkey=%s, data is empty", wide(key).c_str());
    return false;
  }
  // The text ends at the first zero byte. It is read where it lies: a copy of an answer of
  // megabytes alone held the dialog's thread for a noticeable while.
  const char* bytes = body->m_data.vecData.data();
  const size_t size = body->m_data.vecData.size();
  const void* zero = std::memchr(bytes, 0, size);
  const QByteArray json =
      QByteArray::fromRawData(bytes, static_cast<int>(zero ? static_cast<const char*>(zero) - bytes : size));

  // The key names the stocks asked for in its filter; one that names none (no request of this
  // manager's) leaves every row to be read.
  QVector<STOCK_DEFINE> answered;
  QVector<STOCK_DEFINE> current;
  if (key.contains(QLatin1String(kNormalRequestKey))) {
    const QVector<QByteArray> asked = askedSecuCodes(key);
    if (parseStockPKNormalData(json, answered, asked.isEmpty() ? nullptr : &asked)) {
      calcBestValues(1);
      if (filterCurrentStocks(answered, current)) emit refreshStockPKNormalData(current);
    }
  } else if (key.contains(QLatin1String(kFinanceRequestKey))) {
    const int hash = key.lastIndexOf(QLatin1Char('#'));
    const QString report = hash < 0 ? QString() : key.mid(hash + 1);
    const QVector<QByteArray> asked = askedSecuCodes(hash < 0 ? key : key.left(hash));
    if (parseStockPKFinanceData(json, report, answered, asked.isEmpty() ? nullptr : &asked)) {
      calcBestValues(2);
      if (filterCurrentStocks(answered, current)) emit refreshStockPKFinanceData(current);
    }
  }
  return true;
}

bool CStockPKDataManager::parseStockPKNormalData(const QByteArray& json, QVector<STOCK_DEFINE>& answered,
                                                 const QVector<QByteArray>* askedCodes) {
  QVector<QJsonObject> rows;
  if (!readEnvelope(json, nullptr, askedCodes, rows)) return false;
  pkBoundCache(m_normalDataCache, m_normalCacheOrder, m_vecCurStock);
  const quint64 now = GetTickCount64();
  for (const QJsonObject& row : rows) {
    STOCK_DEFINE stock;
    if (row.isEmpty() || !parseSecuCode(stock, jsonString(row, QStringLiteral("SECUCODE")))) continue;
    answered.append(stock);

    const auto cached = m_normalDataCache.find(stock);
    const bool isNew = cached == m_normalDataCache.end();
    STOCK_PK_NORMAL_DATA record = isNew ? STOCK_PK_NORMAL_DATA() : cached->second;
    const double cashBefore = record.netcashOperateTtm;
    const double dividendBefore = record.dividendNew;
    mergeRow(row, pkNormalColumns(), record, now);
    // A date followed by a time keeps only the date.
    if (row.value(QStringLiteral("LISTING_DATE")).isString()) {
      const int blank = record.listingDate.indexOf(QLatin1Char(' '));
      if (blank >= 0) record.listingDate.truncate(blank);
    }
    m_normalDataCache[stock] = record;
    if (isNew) pkNoteCacheInsertion(m_normalCacheOrder, stock);
    // Two quote-kind values are computed from these columns.
    if (changed(cashBefore, record.netcashOperateTtm) || changed(dividendBefore, record.dividendNew))
      calcQuoteDerivedValues(stock);
  }
  pkBoundCache(m_normalDataCache, m_normalCacheOrder, m_vecCurStock);
  return true;
}

bool CStockPKDataManager::parseStockPKFinanceData(const QByteArray& json, const QString& reportName,
                                                  QVector<STOCK_DEFINE>& answered,
                                                  const QVector<QByteArray>* askedCodes) {
  QVector<QJsonObject> rows;
  if (!readEnvelope(json, &reportName, askedCodes, rows)) return false;
  pkBoundCache(m_financeDataCache, m_financeCacheOrder, m_vecCurStock);
  const quint64 now = GetTickCount64();
  for (const QJsonObject& row : rows) {
    STOCK_DEFINE stock;
    if (row.isEmpty() || !parseSecuCode(stock, jsonString(row, QStringLiteral("SECUCODE")))) continue;
    answered.append(stock);

    const bool isNew = m_financeDataCache.count(stock) == 0;
    QMap<QString, STOCK_PK_FINANCE_DATA>& reports = m_financeDataCache[stock];
    STOCK_PK_FINANCE_DATA record = reports.value(reportName);
    mergeRow(row, pkFinanceColumns(), record, now);
    reports.insert(reportName, record);
    if (isNew) pkNoteCacheInsertion(m_financeCacheOrder, stock);
  }
  pkBoundCache(m_financeDataCache, m_financeCacheOrder, m_vecCurStock);
  return true;
}

QVector<QByteArray> CStockPKDataManager::askedSecuCodes(const QString& key) {
  QVector<QByteArray> codes;
  const int hash = key.indexOf(QLatin1Char('#'));
  if (hash < 0) return codes;
  // The filter quotes each code: ="600000.SH" or  in ("600000.SH","000001.SZ").
  const QStringList parts = key.mid(hash + 1).split(QLatin1Char('"'));
  for (int i = 1; i < parts.size() - 1; i += 2) codes.append(parts[i].toUtf8());
  return codes;
}

bool CStockPKDataManager::parseSecuCode(STOCK_DEFINE& out, const QString& text) {
  const int dot = text.indexOf(QLatin1Char('.'));
  if (text.isEmpty() || dot < 0) return false;
  const QString suffix = text.mid(dot + 1);
  unsigned char market = 0;
  if (suffix == QStringLiteral("SH")) market = 1;
  else if (suffix != QStringLiteral("SZ") && suffix != QStringLiteral("BJ")) return false;
  const QByteArray code = text.left(dot).toUtf8();
  out = STOCK_DEFINE();
  out.market = market;
  std::memcpy(out.code, code.constData(), std::min<size_t>(code.size(), sizeof out.code - 1));
  return true;
}

bool CStockPKDataManager::filterCurrentStocks(const QVector<STOCK_DEFINE>& answered, QVector<STOCK_DEFINE>& out) {
  out.clear();
  for (const STOCK_DEFINE& stock : answered)
    if (m_vecCurStock.contains(stock)) out.append(stock);
  return !out.isEmpty();
}
