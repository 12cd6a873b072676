/*
 * Parses a report filter into clauses and tests fixture rows against them. A scanner steps through
 * the text and skips spaces before each step. Parse reads one parenthesised clause after another;
 * on the first error it clears every clause and reports the scanner's position, which leaves a
 * filter that matches every row. Matches requires every clause to hold and, within a clause, any
 * one of its values, compared against the row's field as turned to text by TextOf.
 */
#include "CReportFilter.h"

#include <cstdio>
#include <optional>

namespace testbed {

namespace {

// A cursor over the filter text; every step skips blanks first.
class CScanner {
 public:
  // The scanner holds a reference, so the text must outlive it; Parse's argument does.
  explicit CScanner(const std::string& text) : m_text(text) {}

  bool AtEnd() {
    SkipBlanks();
    return m_pos >= m_text.size();
  }
  bool Take(char c) {
    SkipBlanks();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  std::string Word() {
    SkipBlanks();
    const size_t start = m_pos;
    while (m_pos < m_text.size() && IsWordChar(m_text[m_pos])) ++m_pos;
    return m_text.substr(start, m_pos - start);
  }
  // A quoted text (no escapes inside) or a bare word; nothing when neither stands here.
  std::optional<std::string> Value() {
    SkipBlanks();
    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
      const size_t close = m_text.find('"', m_pos + 1);
      // An unclosed quote yields nothing, which Parse reports as a missing value; "" is a valid
      // empty value.
      if (close == std::string::npos) return std::nullopt;
      std::string value = m_text.substr(m_pos + 1, close - m_pos - 1);
      m_pos = close + 1;
      return value;
    }
    const size_t start = m_pos;
    // A bare word runs up to a comma, a parenthesis or a space, so it may hold '=', '.' or a
    // quote; RN1=3 gives "3".
    while (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != ')' && m_text[m_pos] != '(' &&
           m_text[m_pos] != ' ')
      ++m_pos;
    if (m_pos == start) return std::nullopt;
    return m_text.substr(start, m_pos - start);
  }
  size_t Position() const { return m_pos; }

 private:
  static bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  }
  // Only the space counts as a blank; a tab stays in place and makes the next step fail.
  void SkipBlanks() {
    while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
  }

  const std::string& m_text;
  size_t m_pos = 0;
};

std::optional<std::string> TextOf(const Json::Value& value) {
  if (value.isString()) return value.asString();
  // Booleans match the bare words true and false.
  if (value.isBool()) return std::string(value.asBool() ? "true" : "false");
  if (value.isInt64()) return std::to_string(value.asInt64());
  if (value.isUInt64()) return std::to_string(value.asUInt64());
  // Integral values give their digits, and %.15g drops trailing zeros from a double, so 3 and 3.0
  // both give "3" and 10.52 gives "10.52".
  if (value.isDouble()) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value.asDouble());
    return std::string(text);
  }
  // Null, arrays and objects have no text, so they meet no clause.
  return std::nullopt;
}

}  // namespace

bool CReportFilter::Parse(const std::string& text, std::string& error) {
  m_clauses.clear();
  CScanner scan(text);
  while (!scan.AtEnd()) {
    const auto fail = [&](const char* what) {
      // Example: "(A=)" fails at position 3, where ')' stands in place of a value.
      error = std::string(what) + " at position " + std::to_string(scan.Position());
      m_clauses.clear();
      return false;
    };
    if (!scan.Take('(')) return fail("\"(\" expected");
    Clause clause;
    clause.field = scan.Word();
    if (clause.field.empty()) return fail("field name expected");
    if (scan.Take('=')) {
      auto value = scan.Value();
      if (!value) return fail("value expected");
      clause.values.push_back(*value);
    } else {
      const std::string word = scan.Word();
      // Only "in" and "IN" are accepted as the list keyword. Example: (RN1 in (1, 2)) gives field
      // RN1 with the values "1" and "2".
      if (word != "in" && word != "IN") return fail("\"=\" or \"in\" expected");
      if (!scan.Take('(')) return fail("\"(\" expected after in");
      do {
        auto value = scan.Value();
        if (!value) return fail("value expected");
        clause.values.push_back(*value);
      } while (scan.Take(','));
      if (!scan.Take(')')) return fail("\")\" expected after the list");
    }
    if (!scan.Take(')')) return fail("\")\" expected");
    m_clauses.push_back(std::move(clause));
  }
  return true;
}

bool CReportFilter::Matches(const Json::Value& row) const {
  for (const Clause& clause : m_clauses) {
    // A row that lacks the field fails the clause, even when one of the clause's values is empty.
    if (!row.isObject() || !row.isMember(clause.field)) return false;
    const auto text = TextOf(row[clause.field]);
    if (!text) return false;
    bool found = false;
    for (const std::string& value : clause.values) found = found || value == *text;
    if (!found) return false;
  }
  return true;
}

}  // namespace testbed
