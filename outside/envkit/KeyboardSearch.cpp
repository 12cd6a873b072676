/*
 * Keeps an in-memory list of securities read from a JSON file and searches it. Search calls Reload
 * first, which rereads the file only when its path, size or last-write time differ from the cached
 * ones. It then filters the cached entries by kind and by a case-folded code prefix or name
 * substring. Each entry stores folded copies of its code and name, so a search folds only the
 * query. TagText maps a result's kind back to its short label.
 */
#include "outside/envkit/KeyboardSearch.h"

#include <json/json.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "outside/envkit/EnvKitSupport.h"
#include "platform/win32/text.h"

namespace envkit {
namespace {

// Lowercases one wide character at a time with towlower, so the result depends on the C locale.
std::wstring Folded(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

// The search kind of one entry of the file; 0 for a kind the search does not know.
int KindOf(const std::string& kind, int market) {
  // Market 1 makes an "a_share" entry the Shanghai kind; any other market value gives the Shenzhen
  // kind.
  if (kind == "a_share") return market == 1 ? SEARCH_KIND_SH_A : SEARCH_KIND_SZ_A;
  if (kind == "bj_a_share") return SEARCH_KIND_BJ_A;
  if (kind == "fund") return SEARCH_KIND_FUND;
  if (kind == "board") return SEARCH_KIND_BOARD;
  if (kind == "hk") return SEARCH_KIND_HK;
  return 0;
}

}  // namespace

void CKeyboardSearch::Reload(const std::wstring& path) {
  const std::filesystem::path file(win32::WideToUtf8(path));
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // A failed file_size or last_write_time sets both stamp and size to -1, so a file that stays
  // missing matches the cached pair and is not probed again.
  const int64_t stamp = error ? -1 : std::filesystem::last_write_time(file, error).time_since_epoch().count();
  const int64_t bytes = error ? -1 : static_cast<int64_t>(size);
  if (path == m_path && stamp == m_stamp && bytes == m_size) return;
  m_path = path;
  m_stamp = stamp;
  m_size = bytes;
  // The new stamp is stored before parsing, so a file that fails to parse stays empty and is
  // logged once, until its time or size changes.
  m_entries.clear();
  if (bytes < 0) return;  // no file: nothing to find

  std::ifstream in(file, std::ios::binary);
  Json::CharReaderBuilder builder;
  Json::Value root;
  std::string problems;
  if (!in || !Json::parseFromStream(builder, in, &root, &problems) || !root.isObject() || !root["stocks"].isArray()) {
    LogLine(L"keyboard search: cannot read " + path);
    return;
  }
  for (const Json::Value& stock : root["stocks"]) {
    // A missing or non-string name becomes an empty name instead of skipping the entry.
    if (!stock.isObject() || !stock["code"].isString() || !stock["market"].isInt()) continue;
    const int market = stock["market"].asInt();
    const int kind = KindOf(stock["kind"].asString(), market);
    // The market must fit cMarket's unsigned char.
    if (kind == 0 || market < 0 || market > 255) continue;
    CEntry entry;
    entry.item.strCode = win32::Utf8ToWide(stock["code"].asString());
    entry.item.strName = win32::Utf8ToWide(stock["name"].isString() ? stock["name"].asString() : std::string());
    entry.item.nType = kind;
    entry.item.cMarket = static_cast<unsigned char>(market);
    entry.foldedCode = Folded(entry.item.strCode);
    entry.foldedName = Folded(entry.item.strName);
    m_entries.push_back(std::move(entry));
  }
}

std::vector<KeyboardItemInfo> CKeyboardSearch::Search(const std::wstring& path, const std::wstring& query,
                                                      const std::vector<int>* types) {
  Reload(path);
  std::vector<KeyboardItemInfo> found;
  const std::wstring folded = Folded(query);
  if (folded.empty()) return found;
  for (const CEntry& entry : m_entries) {
    if (types && !types->empty() && std::find(types->begin(), types->end(), entry.item.nType) == types->end()) continue;
    // The code must start with the query; the name may contain it anywhere. For example, "60"
    // matches code "600000", and matches "160600" only through its name.
    if (entry.foldedCode.compare(0, folded.size(), folded) == 0 || entry.foldedName.find(folded) != std::wstring::npos)
      found.push_back(entry.item);
  }
  return found;
}

std::wstring CKeyboardSearch::TagText(const KeyboardItemInfo& item) {
  switch (item.nType) {
    case SEARCH_KIND_SH_A: return L"沪A";
    case SEARCH_KIND_SZ_A: return L"深A";
    case SEARCH_KIND_BJ_A: return L"京A";
    case SEARCH_KIND_FUND: return L"基金";
    case SEARCH_KIND_BOARD: return L"板块";
    case SEARCH_KIND_HK: return L"港股";
    default: return std::wstring();
  }
}

}  // namespace envkit
