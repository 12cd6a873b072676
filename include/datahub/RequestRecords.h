// The request records handed to the market-data centre's CDataMgr::RequestCmd, and its command
// numbers. A record lives on the sender's stack for the call only: the centre copies what it
// needs before RequestCmd returns, and echoes the request back with the answer as a packager
// of its own (see AnswerRecords.h).
//
// Both sides of this border are built here, so the records keep their natural layout; only the
// fields' meaning is relied on. The fields this system leaves at their defaults belong to the
// centre (reserved here); the defaults are the values every sender of this system passes.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "StockDefine.h"
#include "platform/mfc/mfc_string.h"

// Commands of RequestCmd.
enum {
  REQUEST_CMD_URL = 31,             // an HTTP GET (_APPLY_URL, sub-command 1)
  REQUEST_CMD_PUSH_FAV_DATA = 105,  // quote pushes (_APPLY_PUSH_FAV_DATA_, sub-command 0
                                    // subscribes, 2 cancels)
};

// The root of every request record; the centre tells the kinds apart by dynamic_cast.
struct __attribute__((visibility("default"))) APPLY_BASE {
  virtual ~APPLY_BASE() = default;

  int32_t nApply = 1;  // 1 in every request of this system
};

// An HTTP GET of a report URL. The answer comes back to the requester with code 31 and the
// same key, which tells the requester which of its requests it answers.
struct __attribute__((visibility("default"))) _APPLY_URL : APPLY_BASE {
  CStringW strUrl;  // the whole request URL
  CStringW strReserved1;
  uint8_t bReserved1 = 0;
  std::vector<char> vecReserved;
  int32_t nReserved1 = 0;
  CStringW strReserved2;
  uint8_t bReserved2 = 0;
  CStringW strKey;  // the answer key
  int32_t nReserved2 = 0;
  uint8_t bReserved3 = 0;
};

// A quote-push subscription (sub-command 0) or its cancellation (2) for a list of stocks.
struct __attribute__((visibility("default"))) _APPLY_PUSH_FAV_DATA_ : APPLY_BASE {
  int32_t nReserved1 = 9;
  int32_t nReserved2 = 0;
  std::vector<_STOCK_DEFINE> vecStock;  // the stocks, in list order
  int32_t nReserved3 = 0;
  int32_t nReserved4 = 0;
  uint8_t bReserved1 = 1;
  uint8_t bReserved2 = 1;
  std::set<int32_t> setReserved;
};
