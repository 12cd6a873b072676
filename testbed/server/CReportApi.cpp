/*
 * Answers one data-centre report query with an HTTP status and a JSON body. The raw query is split
 * by CReportQuery, and the report name, the filter (parsed by CReportFilter) and the page values
 * are all checked before the fixture is opened, so a malformed request answers 400 even for an
 * unknown report. The fixture's object rows that the filter matches are collected as pointers into
 * the parsed fixture, which lives until the body is written. Those rows are then stable-sorted,
 * paged, cut to the requested columns and wrapped in the success envelope.
 */
#include "CReportApi.h"

#include <fstream>
#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include <json/json.h>

#include "CReportFilter.h"
#include "CReportQuery.h"

namespace testbed {

namespace {

constexpr int kNoData = 9201;
constexpr int kFailed = 9501;

std::string Write(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  // Every number of a fixture written with at most 15 digits comes back as written
  // (17 would turn 10.52 into 10.519999999999999).
  writer["precision"] = 15;
  return Json::writeString(writer, value);
}

// Every failure carries the same code, so only the HTTP status tells a bad request (400), an
// unknown report (404) and an unreadable fixture (500) apart.
CReportApi::Answer Failure(int status, const std::string& message) {
  Json::Value root(Json::objectValue);
  root["code"] = kFailed;
  root["success"] = false;
  root["message"] = message;
  root["result"] = Json::Value::null;
  return {status, Write(root)};
}

// No data is not an HTTP error: the status stays 200, and only "code" and "success" tell it apart
// from a page of rows.
CReportApi::Answer NoData() {
  Json::Value root(Json::objectValue);
  root["code"] = kNoData;
  root["success"] = false;
  root["message"] = "no data";
  root["result"] = Json::Value::null;
  return {200, Write(root)};
}

// "" gives the fallback; anything but a whole number from 0 up gives nothing.
std::optional<int64_t> PageValue(const std::optional<std::string>& text, int64_t fallback) {
  // A missing or empty value gives the fallback, so "pageSize=" reads as 0 (one page of
  // everything) and "pageNumber=" reads as 1.
  if (!text || text->empty()) return fallback;
  // At most nine digits keeps std::stoll in range and keeps (pageNumber - 1) * size below about
  // 10^18, inside int64_t.
  if (text->size() > 9) return std::nullopt;
  for (char c : *text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(*text);
}

// Empty entries are dropped: "A,,B" gives {"A", "B"}, and "" gives no columns.
std::vector<std::string> SplitColumns(const std::string& text) {
  std::vector<std::string> columns;
  std::stringstream in(text);
  for (std::string column; std::getline(in, column, ',');)
    if (!column.empty()) columns.push_back(column);
  return columns;
}

// The order of one column: values first (numbers, then texts), then null or missing.
int Rank(const Json::Value& value) {
  // jsoncpp counts ints, unsigned ints and doubles as numeric, but not booleans; booleans, arrays
  // and objects fall to rank 2, between texts and null.
  if (value.isNumeric()) return 0;
  if (value.isString()) return 1;
  if (value.isNull()) return 3;  // also a missing member
  return 2;
}

// -1, 0 or 1 for a before, equal to or after b, among values of one rank, ascending.
int CompareWithinRank(const Json::Value& a, const Json::Value& b) {
  // Integers are compared as doubles; rank-2 values all compare equal, so their rows keep the
  // fixture order.
  if (a.isNumeric()) return a.asDouble() < b.asDouble() ? -1 : (b.asDouble() < a.asDouble() ? 1 : 0);
  if (a.isString()) return a.asString() < b.asString() ? -1 : (b.asString() < a.asString() ? 1 : 0);
  return 0;
}

// "1,,-1" into {"1", "", "-1"}: a type stays with its column.
std::vector<std::string> SplitTypes(const std::string& text) {
  std::vector<std::string> types;
  std::stringstream in(text);
  for (std::string type; std::getline(in, type, ',');) types.push_back(type);
  return types;
}

// Orders the rows by the columns (see the header); stable.
void SortRows(std::vector<const Json::Value*>& rows, const std::vector<std::string>& columns,
              const std::vector<std::string>& types) {
  if (columns.empty()) return;
  // stable_sort keeps the fixture order among rows that are equal on every column.
  std::stable_sort(rows.begin(), rows.end(), [&](const Json::Value* a, const Json::Value* b) {
    for (size_t i = 0; i < columns.size(); ++i) {
      const Json::Value& va = (*a)[columns[i]];
      const Json::Value& vb = (*b)[columns[i]];
      // The kinds keep their order either way: numbers, texts, then rows without a value.
      if (Rank(va) != Rank(vb)) return Rank(va) < Rank(vb);
      const int order = CompareWithinRank(va, vb);
      if (order == 0) continue;
      // A column beyond the types list, or with any type but "-1", sorts ascending, and descending
      // flips only the order within a rank. Example: sortColumns=A,B&sortTypes=-1 sorts A
      // descending and B ascending, and a row whose A is null still comes last.
      const bool descending = i < types.size() && types[i] == "-1";
      return descending ? order > 0 : order < 0;
    }
    return false;
  });
}

Json::Value Project(const Json::Value& row, const std::vector<std::string>& columns) {
  // With no columns requested (or with whole_rows), the row is returned unchanged.
  if (columns.empty()) return row;
  Json::Value out(Json::objectValue);
  for (const std::string& column : columns)
    if (row.isMember(column)) out[column] = row[column];
  return out;
}

}  // namespace

// Only A-Z, 0-9 and '_' pass, so neither '/' nor '.' can enter the path built from the name;
// lowercase names are refused.
bool CReportApi::IsReportName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

CReportApi::Answer CReportApi::Respond(const std::string& rawQuery) const {
  const CReportQuery query(rawQuery);
  // The name becomes a file name, so it is held to the report names' own alphabet.
  const std::string report = query.Get("reportName").value_or("");
  if (!IsReportName(report)) return Failure(400, "reportName must match [A-Z0-9_]+");

  CReportFilter filter;
  std::string error;
  if (!filter.Parse(query.Get("filter").value_or(""), error)) return Failure(400, "filter not understood: " + error);
  const auto pageNumber = PageValue(query.Get("pageNumber"), 1);
  const auto pageSize = PageValue(query.Get("pageSize"), 0);
  // pageNumber 0 parses but is refused here; pageSize 0 passes and means one page.
  if (!pageNumber || !pageSize || *pageNumber < 1)
    return Failure(400, "pageNumber and pageSize must be empty or whole numbers");

  const std::string file = m_dataDir + "/datacentre/" + report + ".json";
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened counts as an unknown report.
  if (!in) return Failure(404, "unknown report " + report);
  Json::Value fixture;
  Json::CharReaderBuilder reader;
  // A fixture that parses but is no object, or that lacks a "rows" array, also counts as
  // unreadable.
  if (!Json::parseFromStream(reader, in, &fixture, &error) || !fixture.isObject() || !fixture["rows"].isArray()) {
    std::cerr << "testbed-server: fixture not readable: " << file << ": " << error << std::endl;
    return Failure(500, "fixture of " + report + " not readable");
  }

  // Only a boolean true turns whole_rows on; a missing member or any other type leaves the columns
  // parameter in force.
  const std::vector<std::string> columns = fixture["whole_rows"].isBool() && fixture["whole_rows"].asBool()
                                               ? std::vector<std::string>()
                                               : SplitColumns(query.Get("columns").value_or(""));
  std::vector<const Json::Value*> selected;
  // The rows are bound by reference into fixture, so the pointers stay valid for the rest of this
  // call.
  for (const Json::Value& row : fixture["rows"])
    if (row.isObject() && filter.Matches(row)) selected.push_back(&row);

  SortRows(selected, SplitColumns(query.Get("sortColumns").value_or("")),
           SplitTypes(query.Get("sortTypes").value_or("")));

  const int64_t count = static_cast<int64_t>(selected.size());
  // Example: 7 rows with pageSize 3 give pages = (7 + 2) / 3 = 3, and page 3 starts at row 6 and
  // holds one row. An empty pageSize makes the size the row count, so there is 1 page; with no
  // rows the size is 1, which avoids dividing by zero and gives 0 pages.
  const int64_t size = *pageSize > 0 ? *pageSize : std::max<int64_t>(count, 1);
  const int64_t pages = (count + size - 1) / size;
  // A page past the last gets the same no-data answer as an empty selection.
  if (count == 0 || *pageNumber > pages) return NoData();

  Json::Value data(Json::arrayValue);
  const int64_t first = (*pageNumber - 1) * size;
  // The bound on count cuts the last page short.
  for (int64_t i = first; i < count && i < first + size; ++i)
    data.append(Project(*selected[static_cast<size_t>(i)], columns));

  Json::Value root(Json::objectValue);
  root["code"] = 0;
  root["success"] = true;
  root["message"] = "ok";
  root["result"]["pages"] = Json::Int64(pages);
  root["result"]["count"] = Json::Int64(count);
  root["result"]["data"] = std::move(data);
  return {200, Write(root)};
}

}  // namespace testbed
