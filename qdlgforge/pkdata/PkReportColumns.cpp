/*
 * Holds the two column tables, each built once on first use, and the lookups by item id. Each
 * table is a function-local static vector, so it is created on the first call and lives until the
 * program ends, and the pointers that the lookups return stay valid for that whole time. Both
 * lookups run through columnOf, a linear search by id over one table. Every id in the two tables
 * is distinct: the normal ids lie between 10006 and 10062 and the finance ids between 10070 and
 * 10162, so an id can match at most one column of either table.
 */
#include "qdlgforge/pkdata/PkReportColumns.h"

namespace {

// Walks `columns` in table order and returns the address of the matching element inside the vector
// itself, not a copy, which is why the tables must never be changed after they are built.
template <class Record>
const PkReportColumn<Record>* columnOf(const std::vector<PkReportColumn<Record>>& columns, int id) {
  // Id 0 marks a column that has no item, so it is turned away before the search:
  // pkNormalColumnOf(0) gives null even though INDUSTRY_CFT_PK holds id 0. That column is reached
  // only by walking the whole table.
  if (id == 0) return nullptr;
  // Returns the first match; because the ids are distinct it is also the only one. An id found in
  // neither table, such as 99999, gives null after a full pass.
  for (const PkReportColumn<Record>& column : columns)
    if (column.id == id) return &column;
  return nullptr;
}

}  // namespace

const std::vector<PkNormalColumn>& pkNormalColumns() {
  using R = STOCK_PK_NORMAL_DATA;
  // Each entry is aggregate-initialised in field order: name, id, kind, then the three member
  // pointers. Members left out keep their default null, so an integer column passes an explicit
  // nullptr for `number`, and a text column passes two of them before `text`. Only the pointer
  // that matches `kind` is set.
  static const std::vector<PkNormalColumn> columns = {
      {"FIN_BALANCE_PK", 10042, PK_COLUMN_DOUBLE, &R::finBalance},
      {"LOAN_BALANCE_PK", 10043, PK_COLUMN_DOUBLE, &R::loanBalance},
      {"PLEDGE_RATIO", 10045, PK_COLUMN_DOUBLE, &R::pledgeRatio},
      {"GOODWILL_SCALE", 10046, PK_COLUMN_DOUBLE, &R::goodwillScale},
      {"ALLCORP_RATIO", 10058, PK_COLUMN_DOUBLE, &R::allcorpRatio},
      {"AVG_FREE_SHARES_PK", 10057, PK_COLUMN_DOUBLE, &R::avgFreeShares},
      {"TOP1_HOLDER_RATIO_PK", 10059, PK_COLUMN_DOUBLE, &R::top1HolderRatio},
      {"TOP10_HOLDER_RATIO_PK", 10061, PK_COLUMN_DOUBLE, &R::top10HolderRatioPk},
      {"PEG_PK", 10036, PK_COLUMN_DOUBLE, &R::peg},
      {"ISSUE_PRICE", 10007, PK_COLUMN_DOUBLE, &R::issuePrice},
      {"GOODWILL_NETASSETS_RATIO", 10047, PK_COLUMN_DOUBLE, &R::goodwillNetassetsRatio},
      {"NETCASH_OPERATE_TTM", 10034, PK_COLUMN_DOUBLE, &R::netcashOperateTtm},
      {"DIVIDEND_NEW", 10037, PK_COLUMN_DOUBLE, &R::dividendNew},
      {"TOP10_HOLDER_RATIO", 10060, PK_COLUMN_DOUBLE, &R::top10HolderRatio},
      {"BILLBOARD_TIMES_3M_PK", 10044, PK_COLUMN_INT64, nullptr, &R::billboardTimes3m},
      {"HOLDER_NEWEST", 10056, PK_COLUMN_INT64, nullptr, &R::holderNewest},
      {"BOARD_COUNT_PK", 10016, PK_COLUMN_INT64, nullptr, &R::boardCount},
      {"MONTHS_NOTICE_PK", 10017, PK_COLUMN_INT64, nullptr, &R::monthsNotice},
      {"DAYS_NEWS_PK", 10018, PK_COLUMN_INT64, nullptr, &R::daysNews},
      {"POPULARITY_RANK", 10015, PK_COLUMN_INT64, nullptr, &R::popularityRank},
      {"A_STOCK_PK", 10052, PK_COLUMN_INT64, nullptr, &R::aStock},
      {"B_STOCK_PK", 10053, PK_COLUMN_INT64, nullptr, &R::bStock},
      {"H_STOCK_PK", 10054, PK_COLUMN_INT64, nullptr, &R::hStock},
      {"FREE_SHARE_RK", 10055, PK_COLUMN_INT64, nullptr, &R::freeShareRk},
      {"TOTAL_PATENT_NUM", 10019, PK_COLUMN_INT64, nullptr, &R::totalPatentNum},
      {"INVENT_NUM", 10020, PK_COLUMN_INT64, nullptr, &R::inventNum},
      {"UTILITY_NUM", 10021, PK_COLUMN_INT64, nullptr, &R::utilityNum},
      {"DESIGN_NUM", 10022, PK_COLUMN_INT64, nullptr, &R::designNum},
      {"ORG_FORM_PK", 10062, PK_COLUMN_TEXT, nullptr, nullptr, &R::orgForm},
      {"INDUSTRY_CFT_PK", 0, PK_COLUMN_TEXT, nullptr, nullptr, &R::industryCft},
      {"LISTING_DATE", 10006, PK_COLUMN_TEXT, nullptr, nullptr, &R::listingDate},
  };
  // The same vector on every call, so callers may keep the reference.
  return columns;
}

const std::vector<PkFinanceColumn>& pkFinanceColumns() {
  using R = STOCK_PK_FINANCE_DATA;
  // Every column here is a double except RDPERSONNEL, which is an integer column and therefore
  // fills `integer` and leaves `number` null.
  static const std::vector<PkFinanceColumn> columns = {
      {"EPSJB", 10070, PK_COLUMN_DOUBLE, &R::epsjb},
      {"BPS", 10073, PK_COLUMN_DOUBLE, &R::bps},
      {"TOTALOPERATEREVE", 10080, PK_COLUMN_DOUBLE, &R::totaloperatereve},
      {"PARENTNETPROFIT", 10083, PK_COLUMN_DOUBLE, &R::parentnetprofit},
      {"KCFJCXSYJLR", 10084, PK_COLUMN_DOUBLE, &R::kcfjcxsyjlr},
      {"PARENTNETPROFITTZ", 10121, PK_COLUMN_DOUBLE, &R::parentnetprofittz},
      {"KCFJCXSYJLRTZ", 10122, PK_COLUMN_DOUBLE, &R::kcfjcxsyjlrtz},
      {"ROEJQ", 10110, PK_COLUMN_DOUBLE, &R::roejq},
      {"ZZCJLL", 10111, PK_COLUMN_DOUBLE, &R::zzcjll},
      {"XSJLL", 10114, PK_COLUMN_DOUBLE, &R::xsjll},
      {"XSMLL", 10113, PK_COLUMN_DOUBLE, &R::xsmll},
      {"LD", 10140, PK_COLUMN_DOUBLE, &R::ld},
      {"SD", 10141, PK_COLUMN_DOUBLE, &R::sd},
      {"XJLLB", 10142, PK_COLUMN_DOUBLE, &R::xjllb},
      {"ZCFZL", 10130, PK_COLUMN_DOUBLE, &R::zcfzl},
      {"QYCS", 10131, PK_COLUMN_DOUBLE, &R::qycs},
      {"CQBL", 10132, PK_COLUMN_DOUBLE, &R::cqbl},
      {"ZZCZZTS", 10150, PK_COLUMN_DOUBLE, &R::zzczzts},
      {"CHZZTS", 10151, PK_COLUMN_DOUBLE, &R::chzzts},
      {"YSZKZZTS", 10152, PK_COLUMN_DOUBLE, &R::yszkzzts},
      {"TOAZZL", 10153, PK_COLUMN_DOUBLE, &R::toazzl},
      {"CHZZL", 10154, PK_COLUMN_DOUBLE, &R::chzzl},
      {"YSZKZZL", 10155, PK_COLUMN_DOUBLE, &R::yszkzzl},
      {"TOTAL_EQUITY_PK", 10089, PK_COLUMN_DOUBLE, &R::total_equity_pk},
      {"TOTAL_ASSETS_PK", 10088, PK_COLUMN_DOUBLE, &R::total_assets_pk},
      {"OPERATE_INCOME_PK", 10081, PK_COLUMN_DOUBLE, &R::operate_income_pk},
      {"OPERATE_PROFIT_PK", 10082, PK_COLUMN_DOUBLE, &R::operate_profit_pk},
      {"NETCASH_OPERATE_PK", 10085, PK_COLUMN_DOUBLE, &R::netcash_operate_pk},
      {"NETCASH_INVEST_PK", 10086, PK_COLUMN_DOUBLE, &R::netcash_invest_pk},
      {"NETCASH_FINANCE_PK", 10087, PK_COLUMN_DOUBLE, &R::netcash_finance_pk},
      {"SALE_ER_PK", 10115, PK_COLUMN_DOUBLE, &R::sale_er_pk},
      {"RE_RATIO_PK", 10100, PK_COLUMN_DOUBLE, &R::re_ratio_pk},
      {"OI_YOYRATIO_PK", 10120, PK_COLUMN_DOUBLE, &R::oi_yoyratio_pk},
      {"TA_YOYRATIO_PK", 10123, PK_COLUMN_DOUBLE, &R::ta_yoyratio_pk},
      {"EQUITY_YOYRATIO_PK", 10124, PK_COLUMN_DOUBLE, &R::equity_yoyratio_pk},
      {"ROIC", 10112, PK_COLUMN_DOUBLE, &R::roic},
      {"EPSXS", 10071, PK_COLUMN_DOUBLE, &R::epsxs},
      {"EPSKCJB", 10072, PK_COLUMN_DOUBLE, &R::epskcjb},
      {"MGZBGJ", 10074, PK_COLUMN_DOUBLE, &R::mgzbgj},
      {"MGWFPLR", 10075, PK_COLUMN_DOUBLE, &R::mgwfplr},
      {"MGJYXJJE", 10076, PK_COLUMN_DOUBLE, &R::mgjyxjje},
      {"PRATIO", 10096, PK_COLUMN_DOUBLE, &R::pratio},
      {"RDEXPEND", 10097, PK_COLUMN_DOUBLE, &R::rdexpend},
      {"RCAPITAL_RATIO", 10098, PK_COLUMN_DOUBLE, &R::rcapital_ratio},
      {"RCOST_RATIO", 10099, PK_COLUMN_DOUBLE, &R::rcost_ratio},
      {"TOTALOPER_RATIO", 10101, PK_COLUMN_DOUBLE, &R::totaloper_ratio},
      {"CA_TA", 10133, PK_COLUMN_DOUBLE, &R::ca_ta},
      {"CL_TL", 10134, PK_COLUMN_DOUBLE, &R::cl_tl},
      {"INTSTCOVRATE", 10143, PK_COLUMN_DOUBLE, &R::intstcovrate},
      {"YSZKYYSR", 10160, PK_COLUMN_DOUBLE, &R::yszkyysr},
      {"XSJXLYYSR", 10161, PK_COLUMN_DOUBLE, &R::xsjxlyysr},
      {"JYXJLYYSR", 10162, PK_COLUMN_DOUBLE, &R::jyxjlyysr},
      {"RDPERSONNEL", 10095, PK_COLUMN_INT64, nullptr, &R::rdpersonnel},
  };
  return columns;
}

// Example: 10016 gives BOARD_COUNT_PK, an integer column whose `integer` points to boardCount.
const PkNormalColumn* pkNormalColumnOf(int id) { return columnOf(pkNormalColumns(), id); }

// Example: 10016 gives null here, because the finance ids start at 10070.
const PkFinanceColumn* pkFinanceColumnOf(int id) { return columnOf(pkFinanceColumns(), id); }
