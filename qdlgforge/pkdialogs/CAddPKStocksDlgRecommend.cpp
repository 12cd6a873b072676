// The recommendation tab of the add-stocks dialog: the pair report while nothing is chosen,
// the three candidate lists of the stock touched last otherwise, requested from the data
// centre's report API and answered through the request registry.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTableView>
#include <set>

#include "CPackager.h"
#include "EnvKit.h"
#include "datahub/AnswerRecords.h"
#include "datahub/CDataMgr.h"
#include "datahub/DataComFun.h"
#include "datahub/RequestRecords.h"
#include "elementkit/ElementKit.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qdlgforge/pkdata/PkJsonReaders.h"
#include "qdlgforge/pkdata/PkUrlRequest.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlg.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlgUi.h"
#include "qdlgforge/pkdialogs/CPkStocksGroupWidget.h"
#include "qdlgforge/pkdialogs/CStockTableModel.h"
#include "qdlgforge/pkdialogs/CTagBar.h"
#include "qdlgforge/pkdialogs/PkRecommendDistribution.h"
#include "qshellkit/IDataBase.h"

namespace {

// Report names used as request keys: the three list reports are told apart from the pair report by
// these strings, and parseRecommendAnswer matches them to choose which member an answer fills.
const char kMarketCapReport[] = "RPT_STOCK_TOTAL_MARKETCAP_PK";
const char kIndustryReport[] = "PRT_STOCK_INDUSTRYDC_PK";
const char kHotReport[] = "PRT_STOCK_HOT_PK";
const char kPairReport[] = "PRT_STOCK_PKSECUODE_PK";
const wchar_t kLead[] = L"[CAddPKStocksDlg][onUrlAnswer]";
const wchar_t kRequestLead[] = L"[CAddPKStocksDlg][requestRecommendLists]";

// True for the three candidate-list reports only; the pair report's answers go to the pair pending
// set and never trigger distribution.
bool IsListReport(const QString& key) { return key == kMarketCapReport || key == kIndustryReport || key == kHotReport; }

void LogRejected(const QString& key, const char* reason) {
  WriteBusCommonLog(kLead, L"answer of %s rejected: %s", key.toStdWString().c_str(),
                    QString(reason).toStdWString().c_str());
}

}  // namespace

// Reads the base URL on every call and refreshes m_noDataCentre from it, so updateNoDataState
// reflects the latest setting; an empty result makes both request methods return without sending
// anything.
QString CAddPKStocksDlg::dataCentreBase(CDataMgr* centre) {
  // A deployment setting: nothing is built in, and without it nothing is asked.
  const QString base = QString::fromStdWString(centre->GetUrlConfig(L"datahub_domain_name").Str());
  m_noDataCentre = base.isEmpty();
  // Function-local static, so it is shared by every dialog instance: the warning is written at
  // most once per process.
  static bool s_logged = false;  // once: every tab switch and batch would say it again
  if (m_noDataCentre && !s_logged)
    WriteBusCommonLog(kRequestLead, L"datahub_domain_name is not set: no recommendation is asked for");
  s_logged = s_logged || m_noDataCentre;
  return base;
}

void CAddPKStocksDlg::updateNoDataState() {
  // Pair mode is the recommendation tab (index 0) with no stock in the tag bar; the candidate
  // label also needs an empty table, so lists that already arrived hide it.
  const bool pairMode = m_curTab == 0 && m_pUi->widgetTagBar->stocks().isEmpty();
  m_pUi->labelNoDataPairs->setVisible(m_noDataCentre && pairMode);
  m_pUi->labelNoDataList->setVisible(m_noDataCentre && showsCandidates() && m_pStockModel->rowCount() == 0);
}

void CAddPKStocksDlg::sendRecommendRequest(const QString& url, const QString& key) {
  // The URL is recorded after sending; onUrlAnswer accepts only answers whose URL is still in the
  // set for its key, and a QSet keeps one entry for a URL sent twice.
  sendUrlRequest(this, url, key);
  (key == kPairReport ? m_pendingPairUrls : m_pendingUrls).insert(url);
}

// The base stock is the last entry of the tag bar's recent stocks; an empty code or a market of 99
// asks for nothing.
void CAddPKStocksDlg::requestRecommendLists() {
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return;
  const QVector<STOCK_DEFINE>& recent = m_pUi->widgetTagBar->recentStocks();
  const STOCK_DEFINE base = recent.isEmpty() ? STOCK_DEFINE() : recent.last();
  const std::wstring code = pkStockCode(base).toStdWString();
  if (code.empty() || base.market == 99) return;
  // Builds the SECUCODE filter as a quoted "code.suffix" value, the suffix being what
  // GetStringByStock gives for the market, in the same form stockFromSecuCode reads back from the
  // answers; it is then URL-encoded.
  const std::wstring quoted =
      L"\"" + code + L"." + std::wstring(GetStringByStock(base.market, code.c_str()).Str()) + L"\"";
  const QString filter = QString::fromStdWString(URLEncode(quoted.c_str(), 1024, 0).Str());
  const QString base_ = dataCentreBase(centre);
  if (base_.isEmpty()) return;
  // Same base stock as the last request: nothing is sent and the lists already held are
  // redistributed, so "换一批" then only reshuffles them through distributeRecommendations.
  if (filter == m_lastFilter) {
    distributeRecommendations();
    return;
  }
  // A new base stock: the old one's lists and answers no longer count.
  m_lastFilter = filter;
  // Clearing the pending set makes any late answer for the previous stock fail the remove in
  // onUrlAnswer and be dropped; the lists are emptied so they cannot be mixed with the new
  // stock's.
  m_pendingUrls.clear();
  m_marketCapStocks.clear();
  m_industryStocks.clear();
  m_hotStocks.clear();
  // The market-cap report is asked with empty page fields and a sort column; the other two ask for
  // page 1 of up to 200 rows unsorted.
  sendRecommendRequest(
      base_ +
          "securities/api/data/v1/get?reportName=RPT_STOCK_TOTAL_MARKETCAP_PK&columns=COLSE_SECUCODE_PK"
          "&quoteColumns=&filter=(SECUCODE=" +
          filter +
          ")&pageNumber=&pageSize=&sortTypes=1&sortColumns=COLSE_TOTAL_MARKET_CAP_PK"
          "&source=SECURITIES&client=QZ",
      kMarketCapReport);
  sendRecommendRequest(base_ +
                           "securities/api/data/v1/get?reportName=PRT_STOCK_INDUSTRYDC_PK&columns=SECUCODE10_PK"
                           "&quoteColumns=&filter=(SECUCODE=" +
                           filter + ")&pageNumber=1&pageSize=200&sortTypes=&sortColumns=&source=SECURITIES&client=QZ",
                       kIndustryReport);
  sendRecommendRequest(base_ +
                           "securities/api/data/v1/get?reportName=PRT_STOCK_HOT_PK&columns=HOT_SECUCODE_PK"
                           "&quoteColumns=&filter=(SECUCODE=" +
                           filter + ")&pageNumber=1&pageSize=200&sortTypes=&sortColumns=&source=SECURITIES&client=QZ",
                       kHotReport);
}

void CAddPKStocksDlg::requestPkPairs() {
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return;
  const QString base = dataCentreBase(centre);
  if (base.isEmpty()) return;
  // The pair report has no stock filter: it pages through pairs four at a time by m_pkPage, and
  // its answer also updates m_pkPageCount.
  sendRecommendRequest(base +
                           "securities/api/data/v1/get?reportName=PRT_STOCK_PKSECUODE_PK&columns=SECUCODE,SECUCODE_PK"
                           "&quoteColumns=&filter=&pageNumber=" +
                           QString::number(m_pkPage) +
                           "&pageSize=4&sortTypes=1&sortColumns=RN1&source=SECURITIES&client=QZ",
                       kPairReport);
}

// Only acts on the recommendation tab. With stocks chosen it asks for (or redistributes) the
// lists; without, it moves to the next pair page.
void CAddPKStocksDlg::on_btnChangeBatch_clicked() {
  if (m_curTab != 0) return;
  if (!m_pUi->widgetTagBar->stocks().isEmpty()) {
    requestRecommendLists();
    return;
  }
  // Wraps past the last known page, e.g. with m_pkPageCount 3, page 3 becomes 4, which is over 3,
  // so page 1 is asked again.
  if (++m_pkPage > m_pkPageCount) m_pkPage = 1;
  requestPkPairs();
}

// Returns true for any IDataRecvBase once the global environment exists, whether or not the code
// is a URL answer or the handle resolves.
bool CAddPKStocksDlg::receiveData(unsigned int code, QSharedPointer<IDataBase> data) {
  auto* value = dynamic_cast<IDataRecvBase*>(data.data());
  if (!value) return false;
  // Only the low 32 bits of m_nValue form the handle, e.g. 0x10000002A gives 0x2A.
  const UINT handle = static_cast<UINT>(static_cast<uint64_t>(value->m_nValue) & 0xFFFFFFFFu);
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) return false;
  CComPtr<IUnknown> object;
  env->GetObjectByHandle(object, handle);
  if (code == REQUEST_CMD_URL && object) onUrlAnswer(object);
  return true;
}

// The answer packager carries the original request in spApply; its URL and key are what tie the
// answer back to sendRecommendRequest.
bool CAddPKStocksDlg::onUrlAnswer(IUnknown* object) {
  auto* answer = dynamic_cast<CPackager<_NEEDDATA_SAFE>*>(object);
  auto* request = answer ? dynamic_cast<CPackager<_APPLY_URL>*>(answer->m_data.spApply.p) : nullptr;
  if (!request) return false;
  const QString url = QString::fromStdWString(request->m_data.strUrl.Str());
  const QString key = QString::fromStdWString(request->m_data.strKey.Str());
  const bool isList = IsListReport(key);
  QSet<QString>& pending = isList ? m_pendingUrls : m_pendingPairUrls;
  // A URL not in the set is ignored but still counts as handled (true).
  if (!pending.remove(url)) return true;  // not asked, or asked for an earlier base stock
  // Decided right after the removal: distribution happens when this was the last outstanding list
  // request, even if this one or another failed, using whatever lists are filled.
  const bool distribute = isList && m_pendingUrls.isEmpty();

  auto* body = dynamic_cast<CPackager<URL_DATA_SAFE_TAG>*>(answer->m_data.spData.p);
  bool parsed = false;
  if (!body) {
    LogRejected(key, "no body record");
  } else if (body->m_data.nLength > 0 && !body->m_data.vecData.empty()) {
    // Copies no more than the vector holds, e.g. nLength 500 with 300 bytes stored passes 300
    // bytes to the parser.
    const size_t length = std::min(static_cast<size_t>(body->m_data.nLength), body->m_data.vecData.size());
    parsed = parseRecommendAnswer(QByteArray(body->m_data.vecData.data(), static_cast<int>(length)), key);
  } else {
    LogRejected(key, "empty body");
  }
  // A list that did not come asks again next time (the same base stock would else be stuck).
  if (isList && !parsed) m_lastFilter.clear();
  // The candidates go to the table only while it shows them: on the own-stock tab the lists
  // wait for the next visit of the recommendation tab, which shows them.
  if (distribute && showsCandidates()) distributeRecommendations();
  // True whenever a body record was present, even if parsing it failed.
  return body != nullptr;
}

// Accepts only a JSON object whose "code" is 0 and whose result.data is a non-empty array; each
// rejection is logged with its reason and leaves the target list as it was.
bool CAddPKStocksDlg::parseRecommendAnswer(const QByteArray& body, const QString& key) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    LogRejected(key, "not a JSON object");
    return false;
  }
  const QJsonObject root = document.object();
  if (root.isEmpty() || jsonInt(root, "code") != 0) {
    LogRejected(key, "code not 0");
    return false;
  }
  QJsonObject result;
  if (!jsonObject(root, "result", result) || !result.value("data").isArray()) {
    LogRejected(key, "no result data");
    return false;
  }
  const QJsonArray data = result.value("data").toArray();
  if (data.isEmpty()) {
    LogRejected(key, "empty data");
    return false;
  }
  if (key == kPairReport) {
    // Pages is taken only when numeric; zero or negative becomes 1 so the wrap in
    // on_btnChangeBatch_clicked stays in range.
    if (result.value("pages").isDouble()) {
      const int pages = jsonInt(result, "pages");
      m_pkPageCount = pages > 0 ? pages : 1;
    }
    fillPairs(data);
  } else if (key == kMarketCapReport) {
    fillRecommendList(data, m_marketCapStocks, "COLSE_SECUCODE_PK");
  } else if (key == kIndustryReport) {
    fillRecommendList(data, m_industryStocks, "SECUCODE10_PK");
  } else if (key == kHotReport) {
    fillRecommendList(data, m_hotStocks, "HOT_SECUCODE_PK");
  }
  return true;
}

// Keeps at most four pairs, skipping rows where either stock fails stockFromSecuCode, so a page of
// four can yield fewer. The first m_pkPairs.size() group widgets show a pair and the rest are
// hidden, which keeps widget index equal to pair index for onPairSelected.
void CAddPKStocksDlg::fillPairs(const QJsonArray& data) {
  m_pkPairs.clear();
  for (const QJsonValue& value : data) {
    const QJsonObject row = value.toObject();
    if (row.isEmpty()) continue;
    PK_STOCK_PAIR pair;
    if (stockFromSecuCode(pair.first, jsonString(row, "SECUCODE")) &&
        stockFromSecuCode(pair.second, jsonString(row, "SECUCODE_PK")))
      m_pkPairs.append(pair);
    if (m_pkPairs.size() == 4) break;
  }
  for (int i = 0; i < m_pkGroupWidgets.size(); ++i) {
    auto* row = static_cast<CPkStocksGroupWidget*>(m_pkGroupWidgets[i]);
    if (i < m_pkPairs.size()) {
      row->setPair(m_pkPairs[i].first, m_pkPairs[i].second);
      row->show();
    } else {
      row->hide();
    }
  }
}

// Splits at the first dot: "600000.SH" gives code "600000" and market 1, while SZ and BJ give
// market 0 and any other suffix fails. Fields of out are written before the final check, so they
// may be set even when false is returned; true needs a stock record that is an A share by IsAGu or
// CDataComFun::IsBJAGu.
bool CAddPKStocksDlg::stockFromSecuCode(STOCK_INFO& out, const QString& secucode) const {
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return false;
  const int dot = secucode.indexOf('.');
  if (secucode.isEmpty() || dot < 0) return false;
  const QString code = secucode.left(dot);
  const QString suffix = secucode.mid(dot + 1);
  unsigned char market = 0;
  if (suffix == "SH") market = 1;
  else if (suffix != "SZ" && suffix != "BJ") return false;
  out.stock = pkStockKey(market, code);
  STK_PER* record = centre->GetOneStkInfo(pkStockCode(out.stock).toUtf8().constData(), market);
  if (!record) return false;
  out.name = readStockName(record);
  return IsAGu(record) || CDataComFun::IsBJAGu(record);
}

// Keeps the answer's order and the first occurrence of each code text; only accepted codes are
// marked seen.
void CAddPKStocksDlg::fillRecommendList(const QJsonArray& data, QList<STOCK_INFO>& list, const QString& column) const {
  list.clear();
  QSet<QString> seen;
  for (const QJsonValue& value : data) {
    const QJsonObject row = value.toObject();
    if (row.isEmpty()) continue;
    const QString text = jsonString(row, column);
    STOCK_INFO info;
    if (seen.contains(text) || !stockFromSecuCode(info, text)) continue;
    seen.insert(text);
    list.append(info);
  }
}

void CAddPKStocksDlg::distributeRecommendations() {
  // The leading :: calls the free function of the same name, not this member. Rows follow the
  // order market cap, industry, hot, each tagged with its category and whether the tag bar already
  // holds the stock.
  const PkRecommendGroups groups = ::distributeRecommendations(m_marketCapStocks, m_industryStocks, m_hotStocks);
  QVector<PK_CANDIDATE_ROW> rows;
  const CTagBar* bar = m_pUi->widgetTagBar;
  const std::pair<const QList<STOCK_INFO>*, QString> parts[] = {{&groups.marketCap, CAddPKStocksDlgUi::tr("市值相近")},
                                                                {&groups.industry, CAddPKStocksDlgUi::tr("行业相似")},
                                                                {&groups.hot, CAddPKStocksDlgUi::tr("热门对比")}};
  for (const auto& [group, category] : parts)
    for (const STOCK_INFO& info : *group)
      rows.append(
          PK_CANDIDATE_ROW{info.stock, info.name, pkStockCode(info.stock), category, bar->containsStock(info.stock)});
  showCandidates(rows);
}

void CAddPKStocksDlg::onPairSelected() {
  // Finds the clicked row by the signal's sender; the range check also covers widgets with no pair
  // behind them.
  const int i = m_pkGroupWidgets.indexOf(qobject_cast<QWidget*>(sender()));
  if (i < 0 || i >= m_pkPairs.size()) return;
  applyStocks({m_pkPairs[i].first.stock, m_pkPairs[i].second.stock});
}
