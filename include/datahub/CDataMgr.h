// CDataMgr: the market-data centre as the stock comparison uses it. The environment holds it as
// CGlobalEnv::m_pDataMgr (an IUnknown*); a user narrows it by dynamic_cast, AddRefs it, calls,
// and releases it, and skips its work when there is none.
//
// Every operation is virtual. The bodies here are what a centre without data answers (nothing
// sent, no stock, no setting, no record), so that the centre's implementation and the tests'
// recording centres override just what they serve.
#pragma once

#include <string>
#include <vector>

#include "CUnknown.h"
#include "StockDefine.h"
#include "datahub/RequestRecords.h"
#include "datahub/StkPer.h"
#include "datahub/StockPkRecord.h"
#include "platform/mfc/mfc_string.h"
#include "platform/mfc/mfc_time.h"
#include "platform/win32/text.h"

class CWnd;

// The user's own stock groups (GetGroupSelfStocks).
enum SELF_GROUP_TYPE {
  SELF_GROUP_TYPE_SELF = 0,     // "自选股", the user's chosen stocks
  SELF_GROUP_TYPE_HOLDING = 1,  // "持仓股", the stocks the user holds
};

class __attribute__((visibility("default"))) CDataMgr : public CUnknown {
 public:
  // Sends a request for the requester `receiverId` (its IDataRequestDelegate::dataID): command
  // 31 with sub-command 1 and an _APPLY_URL, or 105 with sub-command 0 (subscribe) or 2
  // (cancel) and an _APPLY_PUSH_FAV_DATA_. The record is read during the call only; the answer
  // comes later through QLinkCore's sendData, never inside this call. Callers pass false.
  virtual int RequestCmd(unsigned int /*receiverId*/, int /*command*/, int /*subCommand*/, APPLY_BASE* /*record*/,
                         bool /*bReserved*/) {
    return 0;
  }

  // A configured URL: for "datahub_domain_name" the report API's base URL ending with "/".
  // Empty when unset.
  virtual CStringW GetUrlConfig(const wchar_t* /*key*/) { return CStringW(); }

  // The information on one security, or null for one the centre does not know (boards:
  // "BK%04d" at market 90). The record stays where it is for the centre's lifetime.
  virtual STK_PER* GetOneStkInfo(const char* /*code*/, unsigned char /*market*/) { return nullptr; }
  // The same for a wide code (a code is ASCII; it is looked up as its UTF-8 text).
  STK_PER* GetOneStkInfo(const CStringW& code, unsigned char market) {
    return GetOneStkInfo(win32::WideToUtf8(code.Str()).c_str(), market);
  }

  // PE of the last twelve months and PB of a security.
  virtual float GetPeValue(unsigned char /*market*/, const char* /*code*/) { return 0; }
  virtual float GetPbValue(unsigned char /*market*/, const char* /*code*/) { return 0; }

  // The market's current trade date as yyyymmdd (callers pass 1 and null).
  virtual int GetCurDateByMarket(int /*market*/, void* /*reserved*/) { return 0; }
  // The server's time, seconds since 1970.
  virtual void GetServerTime(CTime& time) { time = CTime(); }
  // The logged-on user's id as UTF-8 text; empty when nobody is logged on (callers pass false).
  virtual std::string GetLogonSuccessUID(bool /*bReserved*/) { return std::string(); }
  // The centre's receiver window (a FrameKit CViewManager), on which the stock comparison posts
  // its broadcast commands.
  virtual CWnd* GetReceiverWnd() { return nullptr; }

  // Puts the stocks of the user's group `groupName` ("持仓股" of type 1, "自选股" of type 0)
  // into `stocks`.
  virtual bool GetGroupSelfStocks(const wchar_t* /*groupName*/, std::vector<_STOCK_DEFINE>& /*stocks*/,
                                  SELF_GROUP_TYPE /*type*/) {
    return false;
  }

  // The user's saved comparisons, oldest first.
  virtual bool GetAllStockPkRecords(std::vector<StockPkRecord>& /*records*/) { return false; }
  // Adds a record and fills in its uuid.
  virtual bool AddStockPkRecord(StockPkRecord& /*record*/) { return false; }
  // Replaces the record of the same uuid.
  virtual bool UpdateStockPkRecord(StockPkRecord& /*record*/) { return false; }
  virtual bool DeleteStockPkRecord(const std::string& /*uuid*/) { return false; }
  virtual bool IsExistStockPkRecord(const std::string& /*uuid*/) { return false; }
  virtual int GetStockPkRecordCount() { return 0; }
};
