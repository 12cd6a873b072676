#include "installation/ClientFileList.h"

#include <cstdio>
#include <cstring>

#include "text/TrimBlanks.h"
#include "platform/win32.h"

namespace {

// A line of the list holds at most this many bytes; a longer one reads as several lines.
constexpr int kMaxLineBytes = 1022;

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t length = std::wcslen(prefix);
  return text.size() >= length && wcsncasecmp(text.c_str(), prefix, length) == 0;
}

bool EndsWithNoCase(const std::wstring& text, const wchar_t* suffix) {
  size_t length = std::wcslen(suffix);
  return text.size() >= length && wcscasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

// Files the updater does not own: the trade client's folder, the data folder (the clients and
// the data reset may remove it) and data files.
bool IsPassedOver(const std::wstring& line) {
  return StartsWithNoCase(line, L"KwTrade\\") || StartsWithNoCase(line, L"Data\\") || EndsWithNoCase(line, L".dat") ||
         line.empty();
}

}  // namespace

bool ReadClientFileList(const std::wstring& listPath, std::vector<std::wstring>& paths) {
  FILE* file = _wfopen(listPath.c_str(), L"rb");
  if (!file) return false;
  char line[kMaxLineBytes + 1];
  bool first = true;
  while (std::fgets(line, sizeof(line), file)) {
    const char* start = line;
    // A list saved by an editor may open with a UTF-8 byte-order mark.
    if (first && std::strncmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
    first = false;
    std::wstring path = TrimBlanks(win32::Utf8ToWide(start));
    if (!IsPassedOver(path)) paths.push_back(path);
  }
  std::fclose(file);
  return true;
}
