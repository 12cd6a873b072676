// Test support of the loader: installations in temporary program folders (from
// outside/testing/HostProgram.h), the lines the loader logged there, matching them against
// patterns, and waiting (the kit's).
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/HostProgram.h"
#include "testsupport/Files.h"
#include "testsupport/WaitUntil.h"

namespace loader_testing {

using testsupport::CProgramFolder;

namespace detail {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether line[li..] matches pattern[pi..]; the whole numbers '#' stood for are put in front
// of `numbers` (as text), in order, once the rest matched.
inline bool LikeFrom(const std::string& line, size_t li, const std::string& pattern, size_t pi,
                     std::vector<std::string>* numbers) {
  if (pi == pattern.size()) return li == line.size();
  if (pattern[pi] == '*') {
    for (size_t end = line.size() + 1; end-- > li;)
      if (LikeFrom(line, end, pattern, pi + 1, numbers)) return true;
    return false;
  }
  if (pattern[pi] == '#') {
    const size_t digits = li + (li < line.size() && line[li] == '-' ? 1 : 0);
    size_t end = digits;
    while (end < line.size() && IsDigit(line[end])) ++end;
    for (; end > digits; --end) {
      if (LikeFrom(line, end, pattern, pi + 1, numbers)) {
        if (numbers) numbers->insert(numbers->begin(), line.substr(li, end - li));
        return true;
      }
    }
    return false;
  }
  return li < line.size() && line[li] == pattern[pi] && LikeFrom(line, li + 1, pattern, pi + 1, numbers);
}

// The length of the run of characters other than spaces at `at`.
inline size_t WordLength(const std::string& line, size_t at) {
  size_t end = at;
  while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
  return end - at;
}

}  // namespace detail

// Whether the whole of `line` is like `pattern`, in which "#" stands for a whole number
// ("-?" and digits), "*" for any text, and everything else for itself. The numbers "#"
// stood for go to `numbers` when given.
inline bool Like(const std::string& line, const std::string& pattern, std::vector<std::string>* numbers = nullptr) {
  if (numbers) numbers->clear();
  return detail::LikeFrom(line, 0, pattern, 0, numbers);
}

// The "[<channel>] <text>" of a log line "<date> <time> <thread> [<channel>] <text>"; empty
// when the line is not one.
inline std::string LoggedText(const std::string& line) {
  size_t at = 0;
  for (int word = 0; word < 3; ++word) {
    const size_t length = detail::WordLength(line, at);
    if (length == 0 || at + length == line.size() || line[at + length] != ' ') return "";
    if (word == 2) {
      for (size_t i = at; i < at + length; ++i)
        if (!detail::IsDigit(line[i])) return "";
    }
    at += length + 1;
  }
  if (line.compare(at, 1, "[") != 0) return "";
  const size_t close = line.find(']', at);
  if (close == std::string::npos || line.compare(close, 2, "] ") != 0) return "";
  return line.substr(at);
}

// "[<channel>] <text>" for every line of Logs/Runtime.log below `folder` ("" for the
// program folder itself, "NewCefEngine" for a program in that subfolder).
inline std::vector<std::string> LogLines(const CProgramFolder& program, const std::string& folder = "") {
  std::vector<std::string> lines;
  const std::string logs = folder.empty() ? "Logs/Runtime.log" : folder + "/Logs/Runtime.log";
  std::istringstream in(testsupport::ReadFile(program.Native(logs)));
  std::string line;
  while (std::getline(in, line)) {
    std::string text = LoggedText(line);
    if (!text.empty()) lines.push_back(std::move(text));
  }
  return lines;
}

using testsupport::WaitUntil;

}  // namespace loader_testing
