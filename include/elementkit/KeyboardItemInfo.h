// One result of the hot-key manager's keyboard search: a security the user may mean by what
// was typed.
#pragma once

#include <string>

struct KeyboardItemInfo {
  std::wstring strCode;       // the security code, e.g. "600000"
  std::wstring strName;       // its display name
  int nType = 0;              // the security kind, as the search types number them
  unsigned char cMarket = 0;  // as STOCK_DEFINE's market: 1 Shanghai, 0 Shenzhen and Beijing
};
