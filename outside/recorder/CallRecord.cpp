/*
 * Builds one JSON object per call (time, pid, library, call, args) and appends it as one line to a
 * log file. The constructor fills the fixed fields, and the Arg overloads add entries under
 * "args", each returning the record so calls chain. Line serializes the object. Write sends it to
 * the path CallLogPath picks, and WriteTo sends it to a path the caller gives. Both end in
 * AppendLine and swallow any exception, so a failed record never reaches the caller.
 */
#include "outside/recorder/CallRecord.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <json/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace outside {
namespace {

// Local time with milliseconds as "YYYY-MM-DD hh:mm:ss.mmm"; tv_usec / 1000 stays in 0–999, so
// 125000 microseconds prints as ".125".
std::string LocalTimeText() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[96];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%03ld", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<long>(now.tv_usec / 1000));
  return text;
}

// Relies on the round trip through wide text to replace bytes that are not UTF-8, so the JSON
// writer only ever sees valid UTF-8.
std::string ValidUtf8(const std::string& bytes) { return win32::WideToUtf8(win32::Utf8ToWide(bytes)); }

}  // namespace

// "args" starts as an empty object, so a call with no Arg still writes "args":{}; the test expects
// "MonitorProbeCrash {}".
CCallRecord::CCallRecord(const char* library, const char* call) : m_record(Json::objectValue) {
  m_record["time"] = LocalTimeText();
  m_record["pid"] = static_cast<Json::Int64>(getpid());
  m_record["library"] = library;
  m_record["call"] = call;
  m_record["args"] = Json::Value(Json::objectValue);
}

CCallRecord& CCallRecord::Arg(const char* name, const std::wstring& value) {
  m_record["args"][name] = win32::WideToUtf8(value);
  return *this;
}

CCallRecord& CCallRecord::Arg(const char* name, const wchar_t* value) {
  // A null pointer is recorded as JSON null, not as an empty string; the test expects "key":null.
  if (!value) return Arg(name, Json::Value(Json::nullValue));
  return Arg(name, std::wstring(value));
}

CCallRecord& CCallRecord::Arg(const char* name, const std::string& value) {
  m_record["args"][name] = ValidUtf8(value);
  return *this;
}

CCallRecord& CCallRecord::Arg(const char* name, const char* value) {
  if (!value) return Arg(name, Json::Value(Json::nullValue));
  return Arg(name, std::string(value));
}

// The int and unsigned overloads widen to this one; every unsigned value fits in int64_t without
// changing sign.
CCallRecord& CCallRecord::Arg(const char* name, int64_t value) {
  m_record["args"][name] = static_cast<Json::Int64>(value);
  return *this;
}

CCallRecord& CCallRecord::Arg(const char* name, bool value) {
  m_record["args"][name] = value;
  return *this;
}

CCallRecord& CCallRecord::Arg(const char* name, const Json::Value& value) {
  m_record["args"][name] = value;
  return *this;
}

std::string CCallRecord::Line() const {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, m_record);
}

// The variable wins only when it is set and non-empty; an empty value falls back to the program's
// Logs folder.
std::string CCallRecord::CallLogPath() {
  if (const char* path = std::getenv("OUTSIDE_CALL_LOG"); path && *path) return path;
  std::wstring logs = LogsFolder();
  if (logs.empty()) return std::string();
  return win32::ToNativePath(logs + L"/outside-calls.jsonl");
}

void CCallRecord::Write() const noexcept {
  try {
    std::string path = CallLogPath();
    // An empty path, meaning the program folder is unknown, drops the record silently.
    if (!path.empty()) AppendLine(path, Line());
  } catch (...) {}
}

void CCallRecord::WriteTo(const std::string& nativePath) const noexcept {
  try {
    AppendLine(nativePath, Line());
  } catch (...) {}
}

// O_APPEND puts every write at the current end of the file. The loop retries after EINTR and
// resumes after a short write; a zero or failed write stops it and returns false.
bool AppendLine(const std::string& nativePath, const std::string& line) noexcept {
  try {
    int fd = open(nativePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string whole = line + "\n";
    const char* data = whole.data();
    size_t left = whole.size();
    bool ok = true;
    while (left > 0) {
      ssize_t n = write(fd, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      data += n;
      left -= static_cast<size_t>(n);
    }
    // The descriptor is closed on the failure path too, before ok is returned.
    close(fd);
    return ok;
  } catch (...) {
    return false;
  }
}

}  // namespace outside
