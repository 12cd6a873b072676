// The page the table export writes: it loads jquery.min.js and table2csv.min.js from its own
// folder and, once ready, hands the page's tables and the file name to table2csv.
//
//   ExportFileNameOf(L"report.xls")  -> L"report.csv"
//   ExportPageText(L"report.csv", L"<table>..</table>")  -> L"<html><head>..report.csv..</html>"
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"

namespace kwcore {

// The page's path below the core folder.
constexpr wchar_t kExportPagePath[] = L"html\\LocalJS\\ExportExcel.html";

// The name with its first ".xls" (case-sensitive) made ".csv"; a name without one is kept.
KWBROWSERCORE_API std::wstring ExportFileNameOf(const std::wstring& name);
// The page's text for an export file name and a table ("<table></table>" for an empty one).
// The name sits in a double-quoted script string and is escaped for it (backslash, quote,
// "<", line ends); the table is written as it came.
KWBROWSERCORE_API std::wstring ExportPageText(const std::wstring& fileName, const std::wstring& table);
// The text as the file holds it: a byte-order mark, then UTF-16 little-endian.
KWBROWSERCORE_API std::string Utf16LeWithBom(const std::wstring& text);

}  // namespace kwcore
