// The filter expression of a report request: clauses in parentheses, each a field equal to
// a value or a field in a list of values, all of which a row must meet:
//   (SECUCODE="600000.SH")(REPORT_DATE_NAME="2024年报")
//   (SECUCODE in ("600000.SH","000001.SZ"))(INTERVAL_TYPE="01")
// Values are quoted texts or bare words (RN1=3). A row meets a clause when its field, as
// text (a number in its shortest decimal form), is one of the clause's values; a row
// without the field, or with null, an array or an object there, meets none. An empty
// filter selects every row.
#pragma once

#include <string>
#include <vector>

#include <json/json.h>

namespace testbed {

class CReportFilter {
 public:
  // False, with the reason, when the text is no such expression.
  bool Parse(const std::string& text, std::string& error);
  bool Matches(const Json::Value& row) const;

 private:
  struct Clause {
    std::string field;
    std::vector<std::string> values;
  };

  std::vector<Clause> m_clauses;
};

}  // namespace testbed
