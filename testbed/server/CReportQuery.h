// The query of a report request, taken apart the way the data-centre report API reads it:
// split at "&", each part at its first "=", both sides percent-decoded. Clients escape in
// either hex case ("%3d" from the report requests, "%3D" from the trend chart), and some
// leave an "=" raw inside a value:
//   filter=(SECUCODE=%22600000.SH%22)  gives  filter -> (SECUCODE="600000.SH")
// A "+" stays a "+": the clients escape a blank as "%20".
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testbed {

// A "%" not followed by two hex digits stays as it is.
std::string PercentDecode(const std::string& text);

class CReportQuery {
 public:
  explicit CReportQuery(const std::string& rawQuery);

  // The value of the key's first occurrence, or nothing when the key is absent.
  std::optional<std::string> Get(const std::string& key) const;

 private:
  std::vector<std::pair<std::string, std::string>> m_params;
};

}  // namespace testbed
