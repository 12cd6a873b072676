// The hot-key manager's keyboard search over the securities the market-data centre knows
// (config\datahub\stocks.json of the installation, DataHub's format): a security matches when
// its code starts with the query or its name holds it (both without regard to letter case),
// and its kind is one asked for. Results keep the file's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elementkit/KeyboardItemInfo.h"

namespace envkit {

// The search kinds of the file's securities.
enum : int {
  SEARCH_KIND_SH_A = 11,
  SEARCH_KIND_SZ_A = 12,
  SEARCH_KIND_BJ_A = 13,
  SEARCH_KIND_FUND = 15,
  SEARCH_KIND_BOARD = 19,
  SEARCH_KIND_HK = 73,
};

class CKeyboardSearch {
 public:
  // The securities of the file matching `query` (not trimmed), of the `types` (all kinds when
  // null or empty). The file is read again only when its time or size changed; a file that
  // does not read gives no result (logged once per change).
  std::vector<KeyboardItemInfo> Search(const std::wstring& path, const std::wstring& query,
                                       const std::vector<int>* types);
  // The short text of a result's kind ("沪A", "深A", "京A", "基金", "板块", "港股").
  static std::wstring TagText(const KeyboardItemInfo& item);

 private:
  struct CEntry {
    KeyboardItemInfo item;
    std::wstring foldedCode;
    std::wstring foldedName;
  };
  void Reload(const std::wstring& path);

  std::wstring m_path;
  int64_t m_stamp = -1;
  int64_t m_size = -1;
  std::vector<CEntry> m_entries;
};

}  // namespace envkit
