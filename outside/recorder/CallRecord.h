// The shared recorder of the stand-ins: a call that a stand-in only notes (it has nothing
// to do on this system, or its effect lies outside the suite) becomes one JSON line
//   {"time":"2024-05-01 09:30:00.125","pid":4242,"library":"SkinKit","call":"SetSkinMode",
//    "args":{"mode":1,"repaint":false,"notify":false}}
// appended to the file named by OUTSIDE_CALL_LOG, else to Logs/outside-calls.jsonl of the
// program folder. Tests read that file to learn what the suite asked of the outside libraries.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace outside {

class CCallRecord {
 public:
  CCallRecord(const char* library, const char* call);

  // Texts are stored as UTF-8; narrow texts are taken as UTF-8 and bytes that are not valid
  // UTF-8 become U+FFFD, so every line stays valid JSON.
  CCallRecord& Arg(const char* name, const std::wstring& value);
  CCallRecord& Arg(const char* name, const wchar_t* value);
  CCallRecord& Arg(const char* name, const std::string& value);
  CCallRecord& Arg(const char* name, const char* value);
  CCallRecord& Arg(const char* name, int64_t value);
  CCallRecord& Arg(const char* name, int value) { return Arg(name, static_cast<int64_t>(value)); }
  CCallRecord& Arg(const char* name, unsigned value) { return Arg(name, static_cast<int64_t>(value)); }
  CCallRecord& Arg(const char* name, bool value);
  CCallRecord& Arg(const char* name, const Json::Value& value);

  // The record as one line of JSON, without the line end.
  std::string Line() const;
  // Appends the line to the shared call log. A failed write is dropped: recording never
  // disturbs the caller, and nothing here throws.
  void Write() const noexcept;
  // Appends the line to a file of the stand-in's own (a native path).
  void WriteTo(const std::string& nativePath) const noexcept;

  // The shared call log's native path ("" when the program folder is unknown).
  static std::string CallLogPath();

 private:
  Json::Value m_record;
};

// Appends one line (a line end is added) with a single write to a file opened for appending,
// so lines of several threads and processes never interleave. False when it failed.
bool AppendLine(const std::string& nativePath, const std::string& line) noexcept;

}  // namespace outside
