/*
 * Builds the export page and its file bytes. The file name is escaped into the script string
 * between the fixed prefix and middle, and the table follows in the body unchanged. The whole text
 * is written as UTF-16 little-endian after a byte-order mark.
 */
#include "ExportPage.h"

#include <QString>

namespace kwcore {

namespace {

constexpr wchar_t kPrefix[] =
    L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /><script "
    L"src=\"jquery.min.js\"></script><script src=\"table2csv.min.js\"></script><script "
    L"language=\"JavaScript\">$(document).ready(function(){$(\"table\").table2csv({filename:\"";
constexpr wchar_t kMiddle[] = L"\"});});</script></head><body>";
constexpr wchar_t kSuffix[] = L"</body></html>";

// The text inside a double-quoted script string of a script element, read back unchanged.
std::wstring InScriptString(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'"': out += L"\\\""; break;
      case L'<': out += L"\\u003c"; break;  // never "</script" or "<!--" inside the element
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      // Older JavaScript ends a string literal at these two line separators, so they are escaped
      // as well.
      case 0x2028: out += L"\\u2028"; break;
      case 0x2029: out += L"\\u2029"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::wstring ExportFileNameOf(const std::wstring& name) {
  std::wstring fileName = name;
  // Only the first match is replaced, even inside a longer extension: "a.xlsx" gives "a.csvx".
  const size_t at = fileName.find(L".xls");
  if (at != std::wstring::npos) fileName.replace(at, 4, L".csv");
  return fileName;
}

std::wstring ExportPageText(const std::wstring& fileName, const std::wstring& table) {
  // An empty table is written as an empty table element; any other table is written unchanged.
  return kPrefix + InScriptString(fileName) + kMiddle + (table.empty() ? std::wstring(L"<table></table>") : table) +
         kSuffix;
}

std::string Utf16LeWithBom(const std::wstring& text) {
  const QString utf16 = QString::fromStdWString(text);
  // FF FE is the byte-order mark of little-endian UTF-16.
  std::string bytes("\xFF\xFE", 2);
  for (QChar unit : utf16) {
    // Writes the low byte first, so U+4E2D becomes 2D 4E. A character outside the basic plane
    // arrives here as two surrogate units.
    bytes += static_cast<char>(unit.unicode() & 0xFF);
    bytes += static_cast<char>(unit.unicode() >> 8);
  }
  return bytes;
}

}  // namespace kwcore
