#include "testsupport/ProcessMemory.h"

#include <fstream>
#include <string>

namespace testsupport {
namespace {

// A "<field>:   <n> kB" line of /proc/self/status, in bytes.
long long StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
    return std::stoll(line.substr(field.size() + 1)) * 1024;
  }
  return -1;
}

}  // namespace

long long ResidentBytes() { return StatusBytes("VmRSS"); }

long long PeakResidentBytes() { return StatusBytes("VmHWM"); }

}  // namespace testsupport
