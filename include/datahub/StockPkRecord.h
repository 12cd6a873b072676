// One saved stock comparison, as the market-data centre stores it for the logged-on user
// (CDataMgr::GetAllStockPkRecords, AddStockPkRecord, UpdateStockPkRecord, ...).
#pragma once

#include <string>
#include <vector>

#include "StockDefine.h"

struct StockPkRecord {
  std::string strUuid;                  // the record's identity; empty for a new record, filled by
                                        // the centre when it adds one
  std::string strReserved;              // left empty by this system
  std::string strTime;                  // when it was saved, UTF-8; filled by the centre
  std::vector<_STOCK_DEFINE> vecStock;  // the compared stocks, in table order
  unsigned char reserved[12] = {};      // left zero by this system
};
