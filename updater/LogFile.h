// The updater's one log, shared by its user-interface, update and remote-switch threads.
// Each line is appended as UTF-8 and the file is closed again at once, so another process
// may read or upload the log at any time. At 2 MiB the log moves to its "_0" name.
#pragma once

#include <mutex>
#include <string>

// Level of a line: written as "INFO", "WARN" and "ERROR"; any other value as "INFO".
enum LogLevel : int { LOG_LEVEL_INFO = 0, LOG_LEVEL_WARN = 1, LOG_LEVEL_ERROR = 2 };

class LogFile {
 public:
  // The process's logger. It is created on first use and lives until the process ends, so
  // a thread that still writes while the update window goes away never meets a freed object.
  static LogFile* GetInstance();

  // Creates the folder of path (all missing levels) and sends every later line there.
  void SetPath(const std::wstring& path);
  // Appends "time [LEVEL] [where] text" and CR LF; control characters of text are written
  // escaped ("\r", "\n", "\t", "\xHH"), so every line of the log is one line. False when there is no path yet or the
  // line could not be written. where is the reporting operation, "Class::Method".
  bool WriteLine(int level, const char* where, const std::wstring& text);
  // The update window's end: later lines are dropped, as by a logger that has no path.
  void Dispose();

  // The roll-over size: the log moves to its "_0" name once it has reached it.
  static constexpr long long kRollOverBytes = 0x200000;

  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

 private:
  LogFile() = default;
  ~LogFile() = default;

  std::mutex m_lock;
  std::wstring m_path;
};

// Shorthands for the usual report of an operation.
inline void LogInfo(const char* where, const std::wstring& text) {
  LogFile::GetInstance()->WriteLine(LOG_LEVEL_INFO, where, text);
}
inline void LogError(const char* where, const std::wstring& text) {
  LogFile::GetInstance()->WriteLine(LOG_LEVEL_ERROR, where, text);
}
