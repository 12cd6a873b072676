/*
 * Writes and reads the install record's lines. FormatRcdLine builds one line in the system's ANSI
 * code page, and ParseRcd turns a whole record back into entries up to the end marker.
 * IsRcdComplete reads only the record's last six bytes.
 */
#include "InstallRecord.h"

#include <cstdio>
#include <cwctype>

#include "TextUtil.h"
#include "platform/win32.h"

namespace {

std::wstring TrimRight(std::wstring text) {
  while (!text.empty() && std::iswspace(text.back())) text.pop_back();
  return text;
}

}  // namespace

std::string FormatRcdLine(bool existed, const std::wstring& path) {
  // A "|" or line break inside the path would shift the fields or split the line when the record
  // is parsed back.
  if (path.empty() || path.find_first_of(L"|\r\n") != std::wstring::npos) return std::string();
  std::string line = existed ? "1|" : "0|";
  line += WideToAnsiDup(path.c_str());
  line += "|\r\n";
  // The limit is checked on the converted bytes, since a multibyte ANSI path can be longer than
  // its character count.
  return line.size() <= kRcdMaxLineBytes ? line : std::string();
}

std::vector<RcdEntry> ParseRcd(const std::string& bytes, bool& complete) {
  std::vector<RcdEntry> entries;
  complete = false;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t newline = bytes.find('\n', start);
    if (newline == std::string::npos) break;  // cut short: never acted on
    // length counts the "\n"; raw drops it, and TrimRight later drops the "\r".
    const size_t length = newline + 1 - start;
    const std::string raw = bytes.substr(start, length - 1);
    start = newline + 1;
    if (length > kRcdMaxLineBytes) continue;  // skipped whole: a piece of it would name another path
    std::wstring line = TrimRight(AnsiToWide(raw.c_str()));
    // A usable line ends in "|"; anything else, blank lines included, is skipped.
    if (line.size() < 2 || line.back() != L'|') continue;
    line.pop_back();
    if (line == L"end") {
      complete = true;
      break;
    }
    // line[0] is the flag and line[1] the separator, so "1|C:\a.dll" gives existed true and path
    // C:\a.dll; any flag other than '1' reads as not existed.
    if (line.size() > 2) entries.push_back(RcdEntry{line[0] == L'1', line.substr(2)});
  }
  return entries;
}

bool IsRcdComplete(const std::wstring& recordPath) {
  if (recordPath.empty()) return false;
  FILE* file = _wfopen(recordPath.c_str(), L"rb");
  if (file == nullptr) return false;
  char tail[8] = {};
  size_t got = 0;
  if (_fseeki64(file, 0, SEEK_END) == 0) {
    const long long size = _ftelli64(file);
    // Six bytes hold "end|\r\n"; a file shorter than that is read from its start.
    const long long from = size > 6 ? size - 6 : 0;
    if (size >= 0 && _fseeki64(file, from, SEEK_SET) == 0) got = std::fread(tail, 1, 6, file);
  }
  std::fclose(file);
  std::string text(tail, got);
  const size_t newline = text.find('\n');
  // Text after the first newline in the tail is cut off before the comparison.
  if (newline != std::string::npos) text.resize(newline + 1);
  return TrimBlanks(AnsiToWide(text.c_str())) == L"end|";
}
