#include "ConsoleLog.h"

#include <mutex>

#include "logging/CappedLogFile.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

namespace kwcore {
namespace {

// UTF-8 of `text`, cut after at most kConsoleFieldBytes bytes without splitting a character.
std::string Field(const std::wstring& text) {
  std::string utf8 = win32::WideToUtf8(text);
  if (utf8.size() <= kConsoleFieldBytes) return utf8;
  size_t cut = kConsoleFieldBytes;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;  // a continuation byte
  utf8.resize(cut);
  return utf8 + "...";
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
