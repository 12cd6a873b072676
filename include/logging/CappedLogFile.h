// A log file that never grows past a bound, for logs that outside input can fill (a page's
// console, a quote feed's refused lines). Once a line would take the file past its bound, the
// file moves to its "_0" name ("Runtime.log" becomes "Runtime_0.log", replacing the older one)
// and a new file starts; so the log takes at most twice the bound on disk.
//
//   CCappedLogFile log(CCappedLogFile::kDefaultMaxBytes);
//   log.SetPath("/opt/app/Logs/Runtime.log");
//   log.Append("one whole line\n");
//
// Lines are appended with one write to a file opened for appending, so processes sharing the
// file never interleave. Not thread-safe: the owner holds its own lock around the calls.
#pragma once

#include <string>

class CCappedLogFile {
 public:
  static constexpr long long kDefaultMaxBytes = 4LL << 20;

  explicit CCappedLogFile(long long maxBytes = kDefaultMaxBytes);
  ~CCappedLogFile();
  CCappedLogFile(const CCappedLogFile&) = delete;
  CCappedLogFile& operator=(const CCappedLogFile&) = delete;

  // Later lines go to path (a native path); the file is opened at the next line.
  void SetPath(const std::string& path);
  const std::string& Path() const { return m_path; }
  // False when the file could not be opened or written (a full disk loses the line, never
  // the caller).
  bool Append(const std::string& line);

  // The name the file moves to: "Logs/cef_console.log" -> "Logs/cef_console_0.log".
  static std::string RotatedPath(const std::string& path);

 private:
  bool OpenCurrent();
  void Close();
  void RotateIfFull(size_t lineBytes);

  const long long m_maxBytes;
  std::string m_path;
  int m_fd = -1;
};
