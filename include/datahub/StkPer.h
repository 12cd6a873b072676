// The market-data centre's information on one security (CDataMgr::GetOneStkInfo), read in
// place through the pointer the centre returns: the centre keeps its records where they are
// and updates their quotes in place as pushes arrive.
//
// Readers rely on the name standing at the record's very start: they read it as a
// zero-terminated GB18030 (GB2312) text from the record's address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "StockDefine.h"

// What a security is. Only the two A-share kinds with a code of six ASCII digits count as A
// shares (CDataComFun::IsAGu, CDataComFun::IsBJAGu).
enum STK_KIND : int32_t {
  STK_KIND_OTHER = 0,
  STK_KIND_A_SHARE = 1,     // Shanghai or Shenzhen A share
  STK_KIND_BJ_A_SHARE = 2,  // Beijing A share
  STK_KIND_BOARD = 3,       // a board ("BK%04d" at market 90)
  STK_KIND_FUND = 4,
  STK_KIND_HK = 5,  // a Hong Kong stock
};

// The quote part: present once the security has quotes.
struct STK_QUOTE_PART {
  double dLatest = 0;     // latest price
  double dPrevClose = 0;  // previous close
};

// The basic part: share capital and the basic values the valuation items divide by.
struct STK_BASIC_PART {
  double dTotalShares = 0;        // total share capital S
  double dBasicA = 0;             // basic value A: earnings per share of the last annual report
  double dBasicB = 0;             // basic value B: revenue over the last twelve months
  double dBasicC = 0;             // basic value C: net profit after deductions, last twelve months
  double dCirculatingShares = 0;  // circulating shares (CDataComFun::GetLTG)
};

struct STK_PER {
  char szName[32] = {};  // GB18030, zero-terminated: at most 31 bytes of text
  _STOCK_DEFINE stock;   // market and code
  STK_KIND nKind = STK_KIND_OTHER;

  bool bHasQuote = false;  // the quote part may be absent
  STK_QUOTE_PART quote;
  bool bHasBasic = false;  // the basic part may be absent
  STK_BASIC_PART basic;
  int32_t nBoard = 0;  // the board's number; 0: none

  bool bHasPe = false;  // PE of the last twelve months (CDataMgr::GetPeValue); may be absent
  double dPe = 0;
  bool bHasPb = false;  // PB (CDataMgr::GetPbValue); may be absent
  double dPb = 0;
};

static_assert(std::is_standard_layout_v<STK_PER> && offsetof(STK_PER, szName) == 0,
              "the name stands at the record's start");
