// The process's loggers and log files. Created on first use and never destroyed, so loggers
// work during the static construction and destruction of every module that uses them.
// One lock guards the table, the reference counts and the files; a line is formatted before
// the lock is taken and written with one write to a file opened for appending, so lines of
// threads and processes never interleave. Each file is bounded (CCappedLogFile): a channel
// that logs what outside input sends can never fill the disk.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "LogKit.h"
#include "logging/CappedLogFile.h"

namespace LightLogger {

class CLoggerRegistry {
 public:
  static CLoggerRegistry& Instance();

  CLogger* Acquire(const std::wstring& channel, int kind);
  void Release(CLogger* logger);
  void Write(int kind, const std::string& line);
  // False when the name is not a plain file name.
  bool Rename(int kind, const std::wstring& fileName);

 private:
  struct LogFile {
    std::wstring name;
    CCappedLogFile file;
  };
  CLoggerRegistry();
  LogFile& FileOf(int kind);
  bool Open(LogFile& file);

  // Bytes a log file may reach before it moves to its "_0" name.
  static constexpr long long kMaxFileBytes = CCappedLogFile::kDefaultMaxBytes;

  std::mutex m_lock;
  std::map<std::pair<std::wstring, int>, CLogger*> m_loggers;
  std::map<int, LogFile> m_files;
};

// "2024-05-01 09:30:00.125 20000 [COrbAppApp] text\n" in UTF-8, control characters escaped.
std::string FormatLogLine(const std::wstring& channel, int level, const wchar_t* text);

}  // namespace LightLogger
