// Scripted answers of the testbed server, read from a JSON file that a test rewrites
// whenever it wants the server to misbehave differently:
//
//   {"rules": [
//     {"path": "/packs/a.zip", "times": 2, "status": 503},
//     {"path": "/packs/*", "rate": 65536, "cut_after": 4096, "no_ranges": true},
//     {"path": "/old", "status": 302, "location": "/new"},
//     {"path": "/stuck.bin", "stall_after": 1000, "delay_ms": 100},
//     {"path": "/odd.bin", "headers": {"accept-ranges": "BYTES"}},
//     {"path": "/api/User/PcUpgrade", "endless": true},
//     {"path": "/securities/api/data/v1/get", "query": "reportName=PRT_STOCK_HOT_PK", "status": 500}
//   ]}
//
// A path ending in "*" matches by prefix. A rule with a "query" applies only to requests
// whose query, as logged or percent-decoded, contains that text. The first rule that matches a request and has
// not used up its "times" (unlimited when absent) applies; so "times": N with a failure
// status gives N failures and then the normal answer. The file is read again whenever its
// modification time or size changes, which also resets the counters.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testbed {

struct ScriptRule {
  std::string path;
  std::string query;        // text the request's query must contain; empty: any query
  int64_t times = -1;       // applications left; -1 unlimited
  int status = 0;           // 0: serve normally
  std::string body;         // body of a scripted status
  std::string location;     // Location header of a scripted status
  int64_t delayMs = 0;      // wait before answering
  int64_t rate = 0;         // body bytes per second; 0 unthrottled
  int64_t cutAfter = -1;    // close the connection after this many body bytes
  int64_t stallAfter = -1;  // stop sending after this many body bytes, keep the connection
  bool noRanges = false;    // ignore Range and announce no Accept-Ranges
  bool endless = false;     // after the file, blanks without end (chunked, no length)
  std::vector<std::pair<std::string, std::string>> headers;  // extra response headers;
                                                             // an Accept-Ranges among them replaces the usual one
};

class CScriptBook {
 public:
  explicit CScriptBook(std::string path) : m_path(std::move(path)) {}

  // The rule for this request path and raw query (its use is counted), or nothing.
  std::optional<ScriptRule> Take(const std::string& requestPath, const std::string& rawQuery = {});

 private:
  void ReloadIfChanged();
  static std::vector<ScriptRule> Parse(const std::string& text);

  std::string m_path;
  std::mutex m_lock;
  std::vector<ScriptRule> m_rules;
  struct timespec m_mtime {};
  int64_t m_size = -1;
};

}  // namespace testbed
