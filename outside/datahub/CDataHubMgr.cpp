/*
 * Wires the components together in the constructor. Every request is logged first, then
 * dispatched: a URL job goes to m_transfers, whose completion builds the answer records on the
 * worker thread and posts the delivery to m_gui. Subscription changes run on the GUI thread and
 * coalesce into one stream check per loop turn. Feed lines read on the stream's thread become
 * ticks in m_ticks, which passes them to m_push on the GUI thread. The destructor stops the
 * posting workers before closing m_gui, which Close requires.
 */
#include "outside/datahub/CDataHubMgr.h"

#include <ctime>

#include "CPackager.h"
#include "EnvKit.h"
#include "PlausibleNumber.h"
#include "outside/datahub/AnswerDelivery.h"
#include "outside/datahub/DataHubSupport.h"
#include "outside/datahub/ReceiverView.h"
#include "outside/recorder/CallRecord.h"
#include "platform/win32.h"

namespace datahub {
namespace {

// The body and the echo of a URL answer, as the requester reads them.
CComPtr<IUnknown> UrlAnswerBody(const CHttpResult& result) {
  CComPtr<CPackager<URL_DATA_SAFE_TAG>> body(new CPackager<URL_DATA_SAFE_TAG>());
  body->m_data.nStatus = result.status;
  body->m_data.nLength = static_cast<int32_t>(result.body.size());
  body->m_data.vecData.assign(result.body.begin(), result.body.end());
  return CComPtr<IUnknown>(body.p);
}

CComPtr<IUnknown> UrlAnswerEcho(const CUrlJob& job) {
  CComPtr<CPackager<_APPLY_URL>> echo(new CPackager<_APPLY_URL>());
  echo->m_data.strUrl = job.url;
  echo->m_data.strKey = job.key;
  return CComPtr<IUnknown>(echo.p);
}

}  // namespace

// Settings and stocks are loaded in the body, after every member exists. m_push reads the push
// interval through a lambda at each use, so the loaded value applies even though m_push was built
// first.
CDataHubMgr::CDataHubMgr(const std::wstring& installFolder)
    : m_installFolder(installFolder),
      m_records(installFolder),
      m_gui(this),
      m_push(m_stocks, m_gui, [this] { return m_settings.PushIntervalMs(); }),
      m_transfers([this](const CUrlJob& job, CHttpResult&& result) {
        // The answer's records are made on the transfer's thread: copying a body of megabytes on
        // the GUI thread held the dialogs there for a noticeable while.
        CComPtr<IUnknown> body = UrlAnswerBody(result);
        CComPtr<IUnknown> echo = UrlAnswerEcho(job);
        // The lambda copies the two CComPtrs, keeping body and echo referenced until delivery, or
        // until m_gui drops the queued call.
        m_gui.Post(
            [receiverId = job.receiverId, body, echo] { DeliverAnswer(receiverId, REQUEST_CMD_URL, body, echo); });
      }),
      m_ticks(m_gui, [this](std::vector<CQuoteTick>&& ticks) { m_push.ApplyTicks(ticks); }),
      m_stream([this](const std::string& line) { return ReadFeedLine(line); }) {
  m_settings.Load(installFolder + L"/config/datahub/datahub.ini");
  m_stocks.Load(installFolder + L"/config/datahub/stocks.json");
}

CDataHubMgr::~CDataHubMgr() {
  // Taken before Close: Close nulls the context, after which IsCurrent would always answer false.
  const bool onGuiThread = m_gui.IsCurrent();
  // No thread posts once these are joined; then nothing queued runs any more.
  m_transfers.Stop();
  m_stream.Stop();
  m_gui.Close();
  // Only the GUI thread may destroy its window directly; from elsewhere WM_CLOSE is posted to the
  // window's own thread.
  if (m_receiverWnd && IsWindow(m_receiverWnd)) {
    if (onGuiThread) DestroyWindow(m_receiverWnd);
    else PostMessageW(m_receiverWnd, WM_CLOSE, 0, 0);
  }
}

CComPtr<CDataHubMgr> CDataHubMgr::FromEnvironment() {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) return CComPtr<CDataHubMgr>();
  // dynamic_cast gives null when the environment holds another kind of centre; the CComPtr adds
  // the caller's reference.
  return CComPtr<CDataHubMgr>(dynamic_cast<CDataHubMgr*>(env->m_pDataMgr));
}

void CDataHubMgr::RecordRequest(unsigned int receiverId, int command, int subCommand, APPLY_BASE* record) {
  outside::CCallRecord call("DataHub", "RequestCmd");
  call.Arg("receiver", receiverId).Arg("command", command).Arg("subCommand", subCommand);
  // Only the URL and push records contribute extra arguments; any other record is logged with the
  // three numbers alone.
  if (auto* url = dynamic_cast<_APPLY_URL*>(record)) {
    call.Arg("url", url->strUrl.Str()).Arg("key", url->strKey.Str());
  } else if (auto* push = dynamic_cast<_APPLY_PUSH_FAV_DATA_*>(record)) {
    Json::Value stocks(Json::arrayValue);
    for (const _STOCK_DEFINE& stock : push->vecStock) {
      Json::Value entry;
      entry["code"] = CStockTable::CodeOf(stock);
      entry["market"] = stock.market;
      stocks.append(entry);
    }
    call.Arg("stocks", stocks);
  }
  call.Write();
  // The lock guards only the vector, so RequestLines can copy it from any thread while calls are
  // recorded.
  std::lock_guard<std::mutex> guard(m_linesLock);
  m_requestLines.push_back(call.Line());
}

int CDataHubMgr::RequestCmd(unsigned int receiverId, int command, int subCommand, APPLY_BASE* record, bool) {
  // Every call is recorded, refused ones included, before any check. Returns 0 when accepted and
  // -1 when refused; for example, command 31 with sub-command 0 gives -1.
  RecordRequest(receiverId, command, subCommand, record);
  if (command == REQUEST_CMD_URL) {
    auto* apply = dynamic_cast<_APPLY_URL*>(record);
    if (!apply || subCommand != 1) {
      LogLine(L"RequestCmd 31 without an _APPLY_URL and sub-command 1 is refused");
      return -1;
    }
    // The job copies the URL, the key and the current limits, so a later settings change leaves a
    // queued job as it was.
    m_transfers.Add(CUrlJob{receiverId, apply->strUrl.Str(), apply->strKey.Str(), m_settings.HttpLimits()});
    return 0;
  }
  if (command == REQUEST_CMD_PUSH_FAV_DATA) {
    auto* apply = dynamic_cast<_APPLY_PUSH_FAV_DATA_*>(record);
    if (!apply || (subCommand != 0 && subCommand != 2)) {
      LogLine(L"RequestCmd 105 without an _APPLY_PUSH_FAV_DATA_ and sub-command 0 or 2 is refused");
      return -1;
    }
    // The record is copied because it belongs to the caller and the change may run after
    // RequestCmd returns. Sub-command 0 subscribes; 2 cancels.
    auto change = [this, receiverId, subscribe = subCommand == 0, copy = *apply] {
      if (subscribe) m_push.Subscribe(receiverId, copy);
      else m_push.Cancel(receiverId);
      ScheduleStreamCheck();
    };
    if (m_gui.IsCurrent()) change();
    else m_gui.Post(change);
    return 0;
  }
  LogLine(L"RequestCmd with the unknown command " + std::to_wstring(command) + L" is refused");
  return -1;
}

void CDataHubMgr::ScheduleStreamCheck() {
  // Several changes in one turn post a single check, and that check reads HasSubscribers only when
  // it runs. The flag is touched only on the GUI thread, because change runs there.
  if (m_streamCheckQueued) return;
  m_streamCheckQueued = true;
  m_gui.Post([this] {
    m_streamCheckQueued = false;
    const bool wanted = m_push.HasSubscribers();
    const std::wstring url = m_settings.Url(L"quote_feed");
    if (wanted && url.empty()) LogLine(L"quotes are subscribed, but no quote_feed is configured");
    m_stream.SetWanted(wanted, win32::WideToUtf8(url));
  });
}

CQuoteStream::LineVerdict CDataHubMgr::ReadFeedLine(const std::string& line) {
  CQuoteTick tick;
  // TAKEN hands the tick to m_ticks for the GUI thread. UNREADABLE, and any value outside the
  // three cases, falls through to LINE_UNREADABLE.
  switch (CQuotePush::ReadTick(m_stocks, line, tick)) {
    case CQuotePush::TAKEN: m_ticks.Put(tick); return CQuoteStream::LINE_TAKEN;
    case CQuotePush::UNKNOWN_STOCK: return CQuoteStream::LINE_UNKNOWN_STOCK;
    case CQuotePush::UNREADABLE: break;
  }
  return CQuoteStream::LINE_UNREADABLE;
}

bool CDataHubMgr::InjectQuote(const std::string& line) { return m_push.ApplyLine(line); }

std::vector<std::string> CDataHubMgr::RequestLines() const {
  std::lock_guard<std::mutex> guard(m_linesLock);
  return m_requestLines;
}

CStringW CDataHubMgr::GetUrlConfig(const wchar_t* key) { return key ? CStringW(m_settings.Url(key)) : CStringW(); }

STK_PER* CDataHubMgr::GetOneStkInfo(const char* code, unsigned char market) { return m_stocks.Find(code, market); }

// The values are handed over as float: only a plausible one (far inside a float's range) is
// converted; the file and the feed let no other in.
float CDataHubMgr::GetPeValue(unsigned char market, const char* code) {
  STK_PER* stock = m_stocks.Find(code, market);
  // Answers 0 when the stock is unknown, has no PE, or holds an implausible value.
  return stock && stock->bHasPe && IsPlausibleNumber(stock->dPe) ? static_cast<float>(stock->dPe) : 0.0f;
}

float CDataHubMgr::GetPbValue(unsigned char market, const char* code) {
  STK_PER* stock = m_stocks.Find(code, market);
  return stock && stock->bHasPb && IsPlausibleNumber(stock->dPb) ? static_cast<float>(stock->dPb) : 0.0f;
}

int CDataHubMgr::GetCurDateByMarket(int, void*) {
  // The market is ignored. A configured date wins; otherwise the server time gives year*10000 +
  // month*100 + day, so month 3, day 7 contributes 307.
  if (int date = m_settings.MarketDate()) return date;
  CTime now;
  GetServerTime(now);
  return now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
}

void CDataHubMgr::GetServerTime(CTime& time) {
  long long seconds = 0;
  // PinnedServerTime leaves `seconds` untouched when nothing is pinned, and the clock answers
  // instead.
  time = m_settings.PinnedServerTime(seconds) ? CTime(seconds) : CTime(std::time(nullptr));
}

std::string CDataHubMgr::GetLogonSuccessUID(bool) { return m_settings.LogonUid(); }

CWnd* CDataHubMgr::GetReceiverWnd() {
  // The view is reused while its window lives and recreated once the window is gone. m_receiverWnd
  // stays null when Create fails, so the next call tries again.
  if (m_receiverWnd && IsWindow(m_receiverWnd)) return m_receiver;
  m_receiver = CReceiverView::Create();
  m_receiverWnd = m_receiver ? m_receiver->m_hWnd : nullptr;
  return m_receiver;
}

bool CDataHubMgr::GetGroupSelfStocks(const wchar_t* groupName, std::vector<_STOCK_DEFINE>& stocks, SELF_GROUP_TYPE) {
  // Cleared first, so a false answer, a null group name included, leaves the vector empty.
  stocks.clear();
  return groupName && m_stocks.Group(groupName, stocks);
}

bool CDataHubMgr::GetAllStockPkRecords(std::vector<StockPkRecord>& records) {
  records.clear();
  // Records are kept per logon uid, so SetLogonUid switches which set all the record calls see.
  return m_records.GetAll(m_settings.LogonUid(), records);
}

bool CDataHubMgr::AddStockPkRecord(StockPkRecord& record) { return m_records.Add(m_settings.LogonUid(), record); }

bool CDataHubMgr::UpdateStockPkRecord(StockPkRecord& record) { return m_records.Update(m_settings.LogonUid(), record); }

bool CDataHubMgr::DeleteStockPkRecord(const std::string& uuid) { return m_records.Delete(m_settings.LogonUid(), uuid); }

bool CDataHubMgr::IsExistStockPkRecord(const std::string& uuid) {
  return m_records.Exists(m_settings.LogonUid(), uuid);
}

int CDataHubMgr::GetStockPkRecordCount() { return m_records.Count(m_settings.LogonUid()); }

}  // namespace datahub
