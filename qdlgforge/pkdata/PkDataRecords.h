// The PK data manager's per-stock records: values of the custom PK report, of the finance
// report (one record per report period) and those computed from quotes. Each carries its
// best-value flags; the two report records also the time each item was last received.
#pragma once

#include <QMap>
#include <QString>

#include <cfloat>
#include <cstdint>

// Values of one stock from the custom PK report, in the report's column order
// (PkReportColumns.h maps columns and item ids to the fields). DBL_MAX, INT64_MAX and the
// empty text mean "no value" (shown as "--").
struct STOCK_PK_NORMAL_DATA {
  double finBalance = DBL_MAX;              // FIN_BALANCE_PK, 10042
  double loanBalance = DBL_MAX;             // LOAN_BALANCE_PK, 10043
  double pledgeRatio = DBL_MAX;             // PLEDGE_RATIO, 10045
  double goodwillScale = DBL_MAX;           // GOODWILL_SCALE, 10046
  double allcorpRatio = DBL_MAX;            // ALLCORP_RATIO, 10058
  double avgFreeShares = DBL_MAX;           // AVG_FREE_SHARES_PK, 10057
  double top1HolderRatio = DBL_MAX;         // TOP1_HOLDER_RATIO_PK, 10059
  double top10HolderRatioPk = DBL_MAX;      // TOP10_HOLDER_RATIO_PK, 10061
  double peg = DBL_MAX;                     // PEG_PK, 10036
  double issuePrice = DBL_MAX;              // ISSUE_PRICE, 10007
  double goodwillNetassetsRatio = DBL_MAX;  // GOODWILL_NETASSETS_RATIO, 10047
  double netcashOperateTtm = DBL_MAX;       // NETCASH_OPERATE_TTM, 10034 (quote kind divides by it)
  double dividendNew = DBL_MAX;             // DIVIDEND_NEW, 10037 (quote kind divides it)
  double top10HolderRatio = DBL_MAX;        // TOP10_HOLDER_RATIO, 10060
  int64_t billboardTimes3m = INT64_MAX;     // BILLBOARD_TIMES_3M_PK, 10044
  int64_t holderNewest = INT64_MAX;         // HOLDER_NEWEST, 10056
  int64_t boardCount = INT64_MAX;           // BOARD_COUNT_PK, 10016
  int64_t monthsNotice = INT64_MAX;         // MONTHS_NOTICE_PK, 10017
  int64_t daysNews = INT64_MAX;             // DAYS_NEWS_PK, 10018
  int64_t popularityRank = INT64_MAX;       // POPULARITY_RANK, 10015
  int64_t aStock = INT64_MAX;               // A_STOCK_PK, 10052
  int64_t bStock = INT64_MAX;               // B_STOCK_PK, 10053
  int64_t hStock = INT64_MAX;               // H_STOCK_PK, 10054
  int64_t freeShareRk = INT64_MAX;          // FREE_SHARE_RK, 10055
  int64_t totalPatentNum = INT64_MAX;       // TOTAL_PATENT_NUM, 10019
  int64_t inventNum = INT64_MAX;            // INVENT_NUM, 10020
  int64_t utilityNum = INT64_MAX;           // UTILITY_NUM, 10021
  int64_t designNum = INT64_MAX;            // DESIGN_NUM, 10022
  QString orgForm;                          // ORG_FORM_PK, 10062
  QString industryCft;                      // INDUSTRY_CFT_PK, no item
  QString listingDate;                      // LISTING_DATE, 10006: the date only
  QMap<int, int> bestFlags;                 // by item id: 1 best
  QMap<int, quint64> receivedTicks;         // by item id, GetTickCount64 of the answer
};

// Values of one stock and report period from the finance report, in its column order; the
// fields are the columns' names in lower case (PkReportColumns.h).
struct STOCK_PK_FINANCE_DATA {
  double epsjb = DBL_MAX, bps = DBL_MAX, totaloperatereve = DBL_MAX, parentnetprofit = DBL_MAX, kcfjcxsyjlr = DBL_MAX,
         parentnetprofittz = DBL_MAX, kcfjcxsyjlrtz = DBL_MAX, roejq = DBL_MAX, zzcjll = DBL_MAX, xsjll = DBL_MAX,
         xsmll = DBL_MAX, ld = DBL_MAX, sd = DBL_MAX, xjllb = DBL_MAX, zcfzl = DBL_MAX, qycs = DBL_MAX, cqbl = DBL_MAX,
         zzczzts = DBL_MAX, chzzts = DBL_MAX, yszkzzts = DBL_MAX, toazzl = DBL_MAX, chzzl = DBL_MAX, yszkzzl = DBL_MAX,
         total_equity_pk = DBL_MAX, total_assets_pk = DBL_MAX, operate_income_pk = DBL_MAX, operate_profit_pk = DBL_MAX,
         netcash_operate_pk = DBL_MAX, netcash_invest_pk = DBL_MAX, netcash_finance_pk = DBL_MAX, sale_er_pk = DBL_MAX,
         re_ratio_pk = DBL_MAX, oi_yoyratio_pk = DBL_MAX, ta_yoyratio_pk = DBL_MAX, equity_yoyratio_pk = DBL_MAX,
         roic = DBL_MAX, epsxs = DBL_MAX, epskcjb = DBL_MAX, mgzbgj = DBL_MAX, mgwfplr = DBL_MAX, mgjyxjje = DBL_MAX,
         pratio = DBL_MAX, rdexpend = DBL_MAX, rcapital_ratio = DBL_MAX, rcost_ratio = DBL_MAX,
         totaloper_ratio = DBL_MAX, ca_ta = DBL_MAX, cl_tl = DBL_MAX, intstcovrate = DBL_MAX, yszkyysr = DBL_MAX,
         xsjxlyysr = DBL_MAX, jyxjlyysr = DBL_MAX;
  int64_t rdpersonnel = INT64_MAX;   // RDPERSONNEL, 10095
  QMap<int, int> bestFlags;          // by item id: 1 best
  QMap<int, quint64> receivedTicks;  // by item id, GetTickCount64 of the answer
};

// Values of one stock computed from its quotes and the centre's stock information (the numbers
// are the fields' places, which the formatting speaks of). H = the latest price when above
// 0.000001, else the previous close.
struct STOCK_PK_QUOTE_DATA {
  double latest = 0;                        // 0: 10001
  double prevClose = 0;                     // 1
  double changePercent = DBL_MAX;           // 2: 10002
  double totalShares = DBL_MAX;             // 3: 10050
  double circulatingShares = DBL_MAX;       // 4: 10051
  double pricePerBasicA = DBL_MAX;          // 5: 10030, H / A (0 when A is zero)
  double pe = DBL_MAX;                      // 6: 10031
  double valuePerBasicB = DBL_MAX;          // 7: 10032, field 12 / B (0 when B is zero)
  double pb = DBL_MAX;                      // 8: 10033
  double valuePerOperateCash = DBL_MAX;     // 9: 10034, field 12 / NETCASH_OPERATE_TTM
  double valuePerBasicC = DBL_MAX;          // 10: 10035, field 12 / C
  double dividendYield = DBL_MAX;           // 11: 10037, DIVIDEND_NEW / H x 100
  double totalMarketValue = DBL_MAX;        // 12: 10004, S x H
  double circulatingMarketValue = DBL_MAX;  // 13: 10005, H x field 4
  int64_t direction = 0;                    // 14: 1 up, -1 down, 0 flat or unknown
  QString boardName;                        // 15: 10003
  QMap<int, int> bestFlags;                 // 16: by item id, 1 best
};
