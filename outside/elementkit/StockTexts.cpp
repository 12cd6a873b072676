// The texts of stocks: names, kinds, security-code suffixes and URL escaping. The kinds follow
// the market-data centre's one rule; the escaping shares the report requests' rule.
#include <cstring>
#include <string>

#include "MiscKit.h"
#include "datahub/DataComFun.h"
#include "elementkit/ElementKit.h"
#include "platform/win32/text.h"
#include "text/UrlEscape.h"

namespace {

// A code as the centre keys it: its UTF-8 text; false for null or a market outside a byte.
bool NarrowCode(int market, const wchar_t* code, std::string& narrow) {
  if (!code || market < 0 || market > 255) return false;
  return win32::TryWideToUtf8(code, narrow);
}

}  // namespace

CStringW GetStkName(const STK_PER* stock) {
  if (!stock) return CStringW();
  // The name field is 32 bytes; a name that fills it has no terminator of its own.
  char name[sizeof(stock->szName) + 1] = {};
  std::memcpy(name, stock->szName, strnlen(stock->szName, sizeof(stock->szName)));
  wchar_t* wide = nullptr;
  if (!GB2312ToUnicode(name, wide)) return CStringW();
  CStringW text(wide);
  delete[] wide;
  return text;
}

bool IsAGu(const STK_PER* stock) { return CDataComFun::IsAGu(stock); }

bool IsAGu(int market, const wchar_t* code) {
  std::string narrow;
  return NarrowCode(market, code, narrow) && CDataComFun::IsAGu(static_cast<unsigned char>(market), narrow.c_str());
}

CStringW GetStringByStock(unsigned char market, const wchar_t* code) {
  std::string narrow;
  if (NarrowCode(market, code, narrow) && CDataComFun::IsBJAGu(narrow.c_str(), market)) return CStringW(L"BJ");
  if (market == 1) return CStringW(L"SH");
  if (market == 0) return CStringW(L"SZ");
  return CStringW();
}

CStringW URLEncode(const wchar_t* text, int maxLength, int /*flags*/) {
  std::string utf8;
  if (!text || !win32::TryWideToUtf8(text, utf8)) return CStringW();
  std::string escaped;
  if (!urlescape::EscapeUtf8(utf8, maxLength, escaped)) return CStringW();
  return CStringW(std::wstring(escaped.begin(), escaped.end()));  // ASCII only
}
