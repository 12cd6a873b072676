/*
 * Appends one compact JSON line per request to a file opened at construction, and flushes it at
 * once. When the path is empty or the file cannot be opened, m_file stays null and every Write
 * returns at once. Copying is deleted, so the file is closed only once, by the destructor.
 */
#include "CRequestLog.h"

#include <json/json.h>

#include <chrono>

namespace testbed {

CRequestLog::CRequestLog(const std::string& path) {
  if (!path.empty()) m_file = std::fopen(path.c_str(), "ab");
}

CRequestLog::~CRequestLog() {
  if (m_file) std::fclose(m_file);
}

void CRequestLog::Write(const std::string& method, const std::string& target, const std::string& host,
                        const std::string& range, const std::string& cookie, int status) {
  if (!m_file) return;
  // With no '?', substr(0, npos) keeps the whole target and query stays empty; "/a.zip?x=1" gives
  // path "/a.zip" and query "x=1".
  const size_t question = target.find('?');
  Json::Value line(Json::objectValue);
  line["method"] = method;
  line["path"] = target.substr(0, question);
  line["query"] = question == std::string::npos ? std::string() : target.substr(question + 1);
  line["host"] = host;
  line["range"] = range;
  line["cookie"] = cookie;
  line["status"] = status;
  // The machine's monotonic clock (a test's std::chrono::steady_clock): when the request came,
  // however late a test reads the line.
  line["steadyMs"] = static_cast<Json::Int64>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string text = Json::writeString(writer, line) + "\n";
  // The line is built outside the lock, and only the write and flush are serialised, so lines from
  // concurrent workers never interleave.
  std::lock_guard<std::mutex> guard(m_lock);
  std::fwrite(text.data(), 1, text.size(), m_file);
  std::fflush(m_file);
}

}  // namespace testbed
