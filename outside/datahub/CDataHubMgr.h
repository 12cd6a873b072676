// The market-data centre (CDataMgr) of DataHub.dll. It is made on the GUI thread, over an
// installation folder whose config\datahub holds its settings and stocks, and lives as the
// environment's m_pDataMgr.
//   - Command 31: RequestCmd copies the URL and the key and returns 0; a worker fetches the URL
//     (UrlTransfers), and the answer is built and delivered later on the GUI thread
//     (AnswerDelivery), never inside RequestCmd. A failure answers status 0.
//   - Command 105: subscriptions and pushes (QuotePush), from the quote feed read while any
//     subscription exists (QuoteStream); the reader hands the GUI thread only the latest tick
//     of each stock (LatestTicks), so no feed can flood it.
//   - Stocks, groups and settings from its files (StockTable, DataHubSettings); saved
//     comparisons in config\user (PkRecordStore); the receiver window (ReceiverView).
// Its end cancels the transfers, joins the workers and drops every answer not yet delivered.
// It ends on the GUI thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "datahub/DataHub.h"
#include "outside/datahub/DataHubSettings.h"
#include "outside/datahub/GuiThread.h"
#include "outside/datahub/LatestTicks.h"
#include "outside/datahub/PkRecordStore.h"
#include "outside/datahub/QuotePush.h"
#include "outside/datahub/QuoteStream.h"
#include "outside/datahub/StockTable.h"
#include "outside/datahub/UrlTransfers.h"

namespace datahub {

class CReceiverView;

class CDataHubMgr : public CDataMgr {
 public:
  explicit CDataHubMgr(const std::wstring& installFolder);
  ~CDataHubMgr() override;

  int RequestCmd(unsigned int receiverId, int command, int subCommand, APPLY_BASE* record, bool bReserved) override;
  CStringW GetUrlConfig(const wchar_t* key) override;
  using CDataMgr::GetOneStkInfo;
  STK_PER* GetOneStkInfo(const char* code, unsigned char market) override;
  float GetPeValue(unsigned char market, const char* code) override;
  float GetPbValue(unsigned char market, const char* code) override;
  int GetCurDateByMarket(int market, void* reserved) override;
  void GetServerTime(CTime& time) override;
  std::string GetLogonSuccessUID(bool bReserved) override;
  CWnd* GetReceiverWnd() override;
  bool GetGroupSelfStocks(const wchar_t* groupName, std::vector<_STOCK_DEFINE>& stocks, SELF_GROUP_TYPE type) override;
  bool GetAllStockPkRecords(std::vector<StockPkRecord>& records) override;
  bool AddStockPkRecord(StockPkRecord& record) override;
  bool UpdateStockPkRecord(StockPkRecord& record) override;
  bool DeleteStockPkRecord(const std::string& uuid) override;
  bool IsExistStockPkRecord(const std::string& uuid) override;
  int GetStockPkRecordCount() override;

  // The centre the environment holds, with a reference for the caller; null when it holds
  // none or another kind of centre.
  static CComPtr<CDataHubMgr> FromEnvironment();

  CSettings& Settings() { return m_settings; }
  // A quote line as if it came from the feed, now (GUI thread).
  bool InjectQuote(const std::string& line);
  // The RequestCmd calls so far, one JSON text each (also written to the shared call log).
  std::vector<std::string> RequestLines() const;

 private:
  void RecordRequest(unsigned int receiverId, int command, int subCommand, APPLY_BASE* record);
  // Reads the feed while a subscription exists; decided when the loop turns, so that a cancel
  // followed by a subscription in the same turn keeps the stream open.
  void ScheduleStreamCheck();
  // A line of the feed, on the reader's thread: read, and its tick left for the GUI thread.
  CQuoteStream::LineVerdict ReadFeedLine(const std::string& line);

  std::wstring m_installFolder;
  CSettings m_settings;
  CStockTable m_stocks;
  CPkRecordStore m_records;
  CGuiThread m_gui;
  CQuotePush m_push;
  CUrlTransfers m_transfers;
  CLatestTicks m_ticks;
  CQuoteStream m_stream;
  bool m_streamCheckQueued = false;
  CReceiverView* m_receiver = nullptr;
  HWND m_receiverWnd = nullptr;
  mutable std::mutex m_linesLock;
  std::vector<std::string> m_requestLines;
};

}  // namespace datahub
