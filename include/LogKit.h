// LogKit (LogKit.dll): the logging library of the shells and the browser libraries. A channel
// is a counted logger object, one per channel name and file kind; its lines go to a file
// under "Logs" of the program folder chosen by the kind. Usable from any thread and during the
// static construction and destruction of the modules that use it.
//
//   LightLogger::CLogger* log = LightLogger::CLogger::GetLogger(L"COrbAppApp", LightLogger::LIGHT_LOG_FILE_RUNTIME);
//   log->WriteLogLine(L"CreateMutex Start", 20000);
//   log->Release();
#pragma once

#include <atomic>
#include <string>

#include "OutsideExport.h"

namespace LightLogger {

// The file a logger writes to, below the program folder's "Logs".
enum LIGHT_LOG_FILE_TYPE {
  LIGHT_LOG_FILE_RUNTIME = 0,   // "Runtime.log"
  LIGHT_LOG_FILE_BUSINESS = 1,  // "RuntimeBusiness.log"
  LIGHT_LOG_FILE_PERF = 4,      // "PerfDetect.log"
};

// A logger's level at creation: lines of a lower level are dropped.
constexpr int kDefaultLogLevel = 20000;

class OUTSIDE_API CLogger {
 public:
  // The logger of the channel for the file kind, with one more reference; never null. A
  // kind without a file of its own writes to the runtime file.
  static CLogger* GetLogger(const wchar_t* channel, int kind);

  // Appends one UTF-8 line "<date time> <level> [<channel>] <text>" when level is not below
  // the logger's level. Line ends and other control characters in text are written escaped,
  // so one call is always one line. A failed write is dropped; nothing here throws.
  void WriteLogLine(const wchar_t* text, int level);
  void SetLogLevel(int level);
  // Renames the file of this logger's kind for the whole process: every logger of the kind
  // writes its later lines there. A plain file name inside "Logs"; a name with a folder part
  // is refused (logged on stderr) and the file stays.
  void SetLogFileName(const wchar_t* fileName);
  // Drops the caller's reference; the last one frees the logger.
  void Release();

 private:
  friend class CLoggerRegistry;
  CLogger(const std::wstring& channel, int kind);
  ~CLogger() = default;
  CLogger(const CLogger&) = delete;
  CLogger& operator=(const CLogger&) = delete;

  const std::wstring m_channel;
  const int m_kind;
  std::atomic<int> m_level{kDefaultLogLevel};
  long m_references = 0;  // guarded by the registry's lock
};

}  // namespace LightLogger
