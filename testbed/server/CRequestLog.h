// The server's request log: one JSON object per line and request, flushed at once, so a
// test can read what the server was asked while the server still runs:
//   {"method":"GET","path":"/a.zip","query":"x=1","host":"127.0.0.1:4000","range":"bytes=10-","cookie":"a=1","status":206}
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace testbed {

class CRequestLog {
 public:
  explicit CRequestLog(const std::string& path);
  ~CRequestLog();
  CRequestLog(const CRequestLog&) = delete;
  CRequestLog& operator=(const CRequestLog&) = delete;

  void Write(const std::string& method, const std::string& target, const std::string& host, const std::string& range,
             const std::string& cookie, int status);

 private:
  std::mutex m_lock;
  FILE* m_file = nullptr;
};

}  // namespace testbed
