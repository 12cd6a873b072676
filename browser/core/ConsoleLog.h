// The pages' console log "Logs\cef_console.log" below the program folder: one record per line
// any page writes to its console ("Message: ", the text, CR, "Source: ", the script, CR,
// "Line: ", the number, CR, 23 hyphens, CR; no line feed), in a file that never grows past
// its bound (CCappedLogFile: moved to "cef_console_0.log" when full). A page writes its
// console as fast and as long as it likes, so the message and the source are cut; and it
// writes what it likes, so their control characters are escaped (a CR or LF would end the
// record and start a forged one, an ESC would reach the terminal that shows the file).
//   message of 5000 "x"  ->  "Message: " + 256 bytes of it + "...\r"
//   message "a\rSource: b" ->  "Message: a\\rSource: b\r"  (the escape as two characters)
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"

namespace kwcore {

// The bytes of a message or a source beyond which the text is cut (at a character).
constexpr size_t kConsoleFieldBytes = 256;
constexpr long long kConsoleLogBytes = 4LL << 20;

// One record, UTF-8; each field escaped, then cut at a whole character or escape.
KWBROWSERCORE_API std::string ConsoleRecord(const std::wstring& message, const std::wstring& source, int line);
// Appends the record to the log at `path` (a Windows-form path). Thread-safe; a file that
// cannot be written loses the record silently.
KWBROWSERCORE_API void AppendConsoleRecord(const std::wstring& path, const std::string& record);

}  // namespace kwcore
