// The data-centre report API of the testbed:
//   GET /securities/api/data/v1/get?reportName=R&columns=SECUCODE,A,B&filter=(...)&pageNumber=&pageSize=
// answers from the fixture DIR/datacentre/R.json:
//   {"rows": [{"SECUCODE": "600000.SH", "A": 1.5, "B": null}, ...], "whole_rows": false}
// The filter (CReportFilter) selects rows (entries that are no objects are skipped); they are
// ordered by sortColumns, as the data centre orders them: the columns in turn, each ascending
// unless its entry of sortTypes is -1 (sortColumns=A,B&sortTypes=-1,1: A descending, then B
// ascending); numbers by value, texts byte by byte, and either way numbers before texts and
// a row whose value is null or missing after every row that has one. Rows that compare equal,
// and all rows when sortColumns is empty, keep the fixture's order. Each row is cut to the
// requested columns that
// it has (a column it lacks stays missing, a null stays null), unless the fixture says
// "whole_rows" (rows whose GROUPLIST holds a series). One page of them goes into the envelope
//   {"code": 0, "success": true, "message": "ok", "result": {"pages": P, "count": N, "data": [...]}}
// An empty pageSize means one page of everything; an empty pageNumber the first page.
// Nothing selected, or a page beyond the last: {"code": 9201, ..., "result": null}.
// Bad requests answer 400, an unknown report 404, an unreadable fixture 500, each with
// "code" 9501 and the reason in "message".
#pragma once

#include <string>

namespace testbed {

class CReportApi {
 public:
  struct Answer {
    int status = 200;
    std::string body;
  };

  explicit CReportApi(std::string dataDir) : m_dataDir(std::move(dataDir)) {}

  Answer Respond(const std::string& rawQuery) const;

  static bool IsReportName(const std::string& name);

 private:
  std::string m_dataDir;
};

}  // namespace testbed
