// The processor and system texts of the performance log, read from the system itself.
#include <fstream>
#include <string>

#include "MonitorKit.h"
#include "platform/win32.h"

namespace {

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// "Intel(R)  Core(TM)   i7" -> "Intel(R) Core(TM) i7".
std::string CollapseBlanks(const std::string& text) {
  std::string out;
  for (char c : Trim(text)) {
    bool blank = c == ' ' || c == '\t';
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// The value of "name: value" (cpuinfo) or name=value (os-release, quotes removed), first match.
std::string ValueOf(const char* path, const std::string& name, char separator) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find(separator);
    if (at == std::string::npos || Trim(line.substr(0, at)) != name) continue;
    std::string value = Trim(line.substr(at + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::string();
}

}  // namespace

std::wstring GetCPUNameFormat() {
  try {
    return win32::Utf8ToWide(CollapseBlanks(ValueOf("/proc/cpuinfo", "model name", ':')));
  } catch (...) {
    return std::wstring();
  }
}

std::wstring GetOSVersion(int, bool) {
  try {
    std::string text = ValueOf("/etc/os-release", "PRETTY_NAME", '=');
    if (text.empty())
      text = Trim(ValueOf("/etc/os-release", "NAME", '=') + " " + ValueOf("/etc/os-release", "VERSION", '='));
    return win32::Utf8ToWide(text);
  } catch (...) {
    return std::wstring();
  }
}
