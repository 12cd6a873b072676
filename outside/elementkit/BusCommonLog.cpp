// The business log: Logs\BusCommon.log of the program folder.
#include <cstdarg>
#include <string>

#include "elementkit/ElementKit.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

// One line whatever the text holds.
std::wstring Escaped(const std::wstring& text) {
  // Each control character becomes a visible escape, so one call stays one log line. For example,
  // "a\nb" becomes a, backslash, n, b. Other codes below 0x20, and 0x7F, become \x and two hex
  // digits, so 0x01 is written as \x01.
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\n') {
      out += L"\\n";
    } else if (c == L'\r') {
      out += L"\\r";
    } else if (c == L'\t') {
      out += L"\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += win32::FormatW(L"\\x%02x", static_cast<unsigned>(c));
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void WriteBusCommonLog(const wchar_t* lead, const wchar_t* format, ...) {
  std::wstring text;
  // A null format leaves the text empty, and the line still gets its time stamp.
  if (format) {
    va_list args;
    va_start(args, format);
    text = win32::vFormatW(format, args);
    va_end(args);
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::wstring line = win32::FormatW(L"%04u-%02u-%02u %02u:%02u:%02u.%03u ", now.wYear, now.wMonth, now.wDay, now.wHour,
                                     now.wMinute, now.wSecond, now.wMilliseconds);
  // The lead is escaped but never used as a format, so a "%s" inside it is written literally.
  if (lead && *lead) line += Escaped(lead) + L" ";
  line += Escaped(text);
  const std::wstring folder = outside::LogsFolder();
  // Without a Logs folder the line is dropped and nothing reports it.
  if (folder.empty()) return;
  outside::AppendLine(win32::ToNativePath(folder + L"/BusCommon.log"), win32::WideToUtf8(line));
}
