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
// file never interleave. Processes sharing it also share its bound: each line is checked against
// the bound and written, and the file moved, under the file's lock (flock), and only while the
// path still names the file the process has open; so one process never moves another's fresh
// file aside, and only the oldest lines are ever lost.
// Only a regular file is written: a link in the file's place is not followed and a FIFO or a
// device there is not written to; such a path loses its lines (noted once on stderr), never
// blocks the caller. Not thread-safe: the owner holds its own lock around the calls.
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
  bool Open();
  void NoteRefusal(const char* why);
  void Close();
  bool Lock();
  void Unlock();
  bool PathNamesOpenedFile() const;
  bool IsFull(size_t lineBytes) const;
  bool Write(const std::string& line);

  const long long m_maxBytes;
  std::string m_path;
  int m_fd = -1;
  bool m_locked = false;
  bool m_lockStuck = false;  // the open file's lock was held past all patience
  bool m_refusalNoted = false;
};
