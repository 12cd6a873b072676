/*
 * Splits and quotes Windows-style command lines and builds this process's command line.
 * SplitCommandLine walks the text once with a single index: the program name first, then arguments
 * between runs of blanks, tracking whether a quoted part is open. QuoteCommandLineArgument writes
 * an argument so that SplitCommandLine reads the same argument back. GetCommandLineW joins the
 * quoted arguments read from /proc/self/cmdline.
 */
#include "platform/win32/command_line.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/win32/text.h"

namespace win32 {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
  std::vector<std::wstring> args;
  size_t i = 0;
  const size_t n = line.size();

  // The program name.
  std::wstring program;
  if (i < n && line[i] == L'"') {
    ++i;
    while (i < n && line[i] != L'"') program += line[i++];
    if (i < n) ++i;
  } else {
    while (i < n && !IsBlank(line[i])) program += line[i++];
  }
  // An empty line still gives one item: an empty program name.
  args.push_back(program);

  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::wstring arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (line[i] == L'\\') {
        size_t slashes = 0;
        while (i < n && line[i] == L'\\') {
          ++slashes;
          ++i;
        }
        // With an even count the quote is left in place, so the next pass opens or closes a quoted
        // part. For example, three backslashes and then a quote give one backslash and a literal
        // quote.
        if (i < n && line[i] == L'"') {
          arg.append(slashes / 2, L'\\');
          if (slashes % 2 == 1) {
            arg += L'"';
            ++i;
          }
        } else {
          arg.append(slashes, L'\\');
        }
      } else if (line[i] == L'"') {
        if (quoted && i + 1 < n && line[i + 1] == L'"') {
          arg += L'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::wstring QuoteCommandLineArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++slashes;
    } else {
      // Backslashes before a quote (and before the closing quote) count double.
      if (c == L'"') out.append(slashes + 1, L'\\');
      slashes = 0;
    }
    // Each backslash is copied as it comes, and extra ones are added before a quote. So a\"b
    // becomes "a\\\"b", which splits back to a\"b.
    out += c;
  }
  out.append(slashes, L'\\');
  return out + L"\"";
}

}  // namespace win32

LPWSTR GetCommandLineW() {
  static std::once_flag s_once;
  static std::wstring* s_line = nullptr;  // for the life of the process
  // call_once builds the text once, even when threads call this at the same time. An unreadable
  // file leaves the text empty.
  std::call_once(s_once, [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    s_line = new std::wstring;
    size_t start = 0;
    while (start < raw.size()) {
      size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      if (!s_line->empty()) *s_line += L' ';
      *s_line += win32::QuoteCommandLineArgument(win32::Utf8ToWide(raw.substr(start, end - start)));
      start = end + 1;
    }
  });
  return s_line->data();
}
