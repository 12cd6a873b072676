// The install record update\ferrowin.rcd: one line per installed file, written and forced
// to disk before the file is touched ("<existed>|<path>|" CR LF), then the end marker
// "end|" CR LF once every file is in place.
#pragma once

#include <string>
#include <vector>

// The longest line (line end included) the record holds; a longer line is never written,
// and one found in a record is skipped whole.
constexpr size_t kRcdMaxLineBytes = 1022;

struct RcdEntry {
  bool existed = false;
  std::wstring path;
};

// "1|path|\r\n" or "0|path|\r\n"; empty when the path cannot be recorded faithfully (too
// long for the record, or holding "|" or a line break).
std::string FormatRcdLine(bool existed, const std::wstring& path);
// The entries of a record's bytes and whether it carries the end marker. Only complete
// lines count: one cut short by an interruption was never acted on.
std::vector<RcdEntry> ParseRcd(const std::string& bytes, bool& complete);
// True when the record ends with the end marker.
bool IsRcdComplete(const std::wstring& recordPath);
