#include "ConsoleLog.h"

#include <cstdio>
#include <mutex>

#include "logging/CappedLogFile.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

namespace kwcore {
namespace {

// How a character stands in a field: a control character (C0, DEL, C1) or a line or paragraph
// separator as an escape (CR as \r, LF as \n, ESC as \x1b, U+2028 as \u2028), so a page never
// ends a record or starts one of its own, nor sends a terminal its sequences; any other
// character as its UTF-8.
std::string Escaped(wchar_t c) {
  switch (c) {
    case L'\r': return "\\r";
    case L'\n': return "\\n";
    case L'\t': return "\\t";
    default: break;
  }
  char text[8];
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(c));
    return text;
  }
  if (c == 0x2028 || c == 0x2029) {
    std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(c));
    return text;
  }
  return win32::WideToUtf8(std::wstring(1, c));
}

// `text` escaped, cut after at most kConsoleFieldBytes bytes at a whole character (or escape).
std::string Field(const std::wstring& text) {
  std::string field;
  for (wchar_t c : text) {
    const std::string piece = Escaped(c);
    if (field.size() + piece.size() > kConsoleFieldBytes) return field + "...";
    field += piece;
  }
  return field;
}

}  // namespace

std::string ConsoleRecord(const std::wstring& message, const std::wstring& source, int line) {
  return "Message: " + Field(message) + "\rSource: " + Field(source) + "\rLine: " + std::to_string(line) +
         "\r-----------------------\r";
}

void AppendConsoleRecord(const std::wstring& path, const std::string& record) {
  // One file for every page of the process.
  static std::mutex s_lock;
  static CCappedLogFile* s_file = new CCappedLogFile(kConsoleLogBytes);  // kept for the process's life
  std::lock_guard<std::mutex> lock(s_lock);
  s_file->SetPath(win32::ToNativePath(std::wstring_view(path)));
  s_file->Append(record);
}

}  // namespace kwcore
