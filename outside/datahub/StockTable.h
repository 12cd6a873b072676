// The securities the centre knows and the user's own-stock groups, from
// config\datahub\stocks.json of the installation:
//   {"stocks": [{"code": "600000", "market": 1, "name": "青川银行", "kind": "a_share",
//                "quote": {"latest": 11.86, "prev_close": 11.62},
//                "basic": {"total_shares": ..., "circulating_shares": ..., "eps": ...,
//                          "revenue": ..., "net_profit_deducted": ...},
//                "board": 475, "pe": 6.94, "pb": 0.44}, ...],
//    "groups": {"持仓股": [{"code": "600000", "market": 1}, ...], "自选股": [...]}}
// Records are made once and never move: GetOneStkInfo hands out their addresses, and quotes
// change them in place (on the GUI thread).
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "StockDefine.h"
#include "datahub/StkPer.h"

namespace datahub {

class CStockTable {
 public:
  // Reads the file; entries that do not read are logged and left out. False when the file
  // cannot be read at all (the table is then empty).
  bool Load(const std::wstring& path);

  // The record of the stock (the code compared as text within its 16 bytes); null when
  // unknown or for a null code.
  STK_PER* Find(const char* code, unsigned char market) const;
  STK_PER* Find(const _STOCK_DEFINE& stock) const;
  // The group's stocks in file order; false for a group the file does not name.
  bool Group(const std::wstring& name, std::vector<_STOCK_DEFINE>& stocks) const;

  // A key from a code text; false when it does not fit the 16 bytes.
  static bool MakeKey(const std::string& code, int market, _STOCK_DEFINE& key);
  // The key's code as text (it may fill all 16 bytes without a terminator).
  static std::string CodeOf(const _STOCK_DEFINE& stock);

 private:
  std::deque<STK_PER> m_records;  // a deque never moves what it holds when it grows
  std::map<_STOCK_DEFINE, STK_PER*> m_index;
  std::map<std::wstring, std::vector<_STOCK_DEFINE>> m_groups;
};

}  // namespace datahub
