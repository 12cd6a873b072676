/*
 * Hands out one reference-counted CLogger per channel and kind, maps each kind to one of three log
 * files, and appends formatted lines to those files, all under one mutex. Acquire and Release
 * share the logger map, while Write and Rename share the file table. A file's path is built from
 * the logs folder only on its first write, and a rename clears that path so the next write builds
 * it again from the new name. FormatLogLine builds the stamped, escaped line that CLogger passes
 * to Write.
 */
#include "outside/logkit/CLoggerRegistry.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace LightLogger {
namespace {

// A kind that has no file of its own writes to the runtime file.
int FileKind(int kind) {
  // Only the business and perf kinds keep their own file, so any other kind, such as an unknown 7,
  // shares the runtime file's entry in m_files.
  return kind == LIGHT_LOG_FILE_BUSINESS || kind == LIGHT_LOG_FILE_PERF ? kind : LIGHT_LOG_FILE_RUNTIME;
}

const wchar_t* DefaultFileName(int kind) {
  switch (FileKind(kind)) {
    case LIGHT_LOG_FILE_BUSINESS: return L"RuntimeBusiness.log";
    case LIGHT_LOG_FILE_PERF: return L"PerfDetect.log";
    default: return L"Runtime.log";
  }
}

// Rejects empty names, "." and "..", and any name with a forward or back slash, so "logs/a.log" is
// refused and the file always lands directly in the logs folder.
bool IsPlainFileName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/") == std::wstring::npos;
}

// Each entry stays on one line: "a\nb" is written as a, backslash, n, b. A tab passes as is, and
// other control characters become \xNN, so 0x1B becomes "\x1B".
void AppendEscaped(std::wstring& out, const wchar_t* text) {
  for (const wchar_t* p = text; *p; ++p) {
    wchar_t c = *p;
    if (c == L'\n') {
      out += L"\\n";
    } else if (c == L'\r') {
      out += L"\\r";
    } else if ((c < 0x20 && c != L'\t') || c == 0x7F) {
      wchar_t escaped[8];
      // "\xNN" is four characters, which with the terminator fits the 8-slot buffer, because c
      // here is below 0x20 or equal to 0x7F.
      std::swprintf(escaped, 8, L"\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
}

}  // namespace

CLoggerRegistry& CLoggerRegistry::Instance() {
  // Deliberately never destroyed: modules release and write through their loggers from their
  // own static destructors, which may run after this library's.
  static CLoggerRegistry* s_registry = new CLoggerRegistry;
  return *s_registry;
}

CLoggerRegistry::CLoggerRegistry() = default;

// operator[] first inserts a null entry for a new channel and kind, which is then filled, so two
// calls with the same pair share one logger with a count of 2.
CLogger* CLoggerRegistry::Acquire(const std::wstring& channel, int kind) {
  std::lock_guard<std::mutex> guard(m_lock);
  CLogger*& logger = m_loggers[{channel, kind}];
  if (!logger) logger = new CLogger(channel, kind);
  ++logger->m_references;
  return logger;
}

void CLoggerRegistry::Release(CLogger* logger) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Only the last Release removes the map entry, keyed by the logger's own channel and kind, and
  // deletes the object, so a logger must not be used after its final Release.
  if (--logger->m_references > 0) return;
  m_loggers.erase({logger->m_channel, logger->m_kind});
  delete logger;
}

// The default name is set on first use only, so a name set earlier by Rename is kept.
CLoggerRegistry::LogFile& CLoggerRegistry::FileOf(int kind) {
  LogFile& file = m_files[FileKind(kind)];
  if (file.name.empty()) file.name = DefaultFileName(kind);
  return file;
}

bool CLoggerRegistry::Open(LogFile& file) {
  // A non-empty path marks the file as already placed, so the folder is looked up once per name.
  if (!file.file.Path().empty()) return true;
  std::wstring logs = outside::LogsFolder();
  // Without a logs folder, Open fails and Write drops the line.
  if (logs.empty()) return false;
  file.file.SetPath(win32::ToNativePath(logs + L"/" + file.name));
  return true;
}

void CLoggerRegistry::Write(int kind, const std::string& line) {
  std::lock_guard<std::mutex> guard(m_lock);
  LogFile& file = FileOf(kind);
  if (Open(file)) file.file.Append(line);  // a full disk loses the line, never the caller
}

bool CLoggerRegistry::Rename(int kind, const std::wstring& fileName) {
  if (!IsPlainFileName(fileName)) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  LogFile& file = FileOf(kind);
  if (file.name == fileName) return true;
  // Clearing the path makes the next Open rebuild it from the new name.
  file.file.SetPath("");
  file.name = fileName;
  return true;
}

std::string FormatLogLine(const std::wstring& channel, int level, const wchar_t* text) {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  wchar_t stamp[64];
  // The level and channel follow the local time: level 3 on channel FrameKit gives "… 3 [FrameKit]
  // text". The milliseconds are tv_usec divided by 1000, so 123456 µs prints as 123.
  std::swprintf(stamp, 64, L"%04d-%02d-%02d %02d:%02d:%02d.%03ld %d [", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<long>(now.tv_usec / 1000), level);
  std::wstring line = stamp;
  line += channel;
  line += L"] ";
  AppendEscaped(line, text ? text : L"");
  line += L'\n';
  return win32::WideToUtf8(line);
}

}  // namespace LightLogger
