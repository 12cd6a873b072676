// The machine's texts for the logs: virtualisation from /proc/cpuinfo and the firmware's
// DMI names, network adapters from /sys/class/net.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MiscKit.h"
#include "platform/win32.h"

namespace {

// Reads a file's first line with trailing CR and spaces removed, so "up \r" becomes "up". A
// missing or unreadable file gives an empty string, which OrUnknown later shows as "unknown".
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool CpuHasHypervisorFlag() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("flags", 0) == 0 && (line + " ").find(" hypervisor ") != std::string::npos) return true;
  return false;
}

// The match is a case-sensitive substring search, so lowercase "qemu" in a DMI name would not
// count.
bool NamesVirtualMachine(const std::string& text) {
  // clang-format off
  static const char* const kNames[] = {"QEMU", "KVM", "VMware", "VirtualBox", "innotek", "Xen", "Bochs",
                                       "Parallels", "Virtual Machine", "Amazon EC2", "Google Compute Engine"};
  // clang-format on
  for (const char* name : kNames)
    if (text.find(name) != std::string::npos) return true;
  return false;
}

struct Adapter {
  std::string name, address, state, mtu;
};

std::vector<Adapter> Adapters() {
  std::vector<Adapter> adapters;
  std::error_code error;
  // If the folder cannot be opened, error is set, the loop runs no times and the list is empty.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error)) {
    std::string folder = entry.path().string();
    adapters.push_back({entry.path().filename().string(), FirstLine(folder + "/address"),
                        FirstLine(folder + "/operstate"), FirstLine(folder + "/mtu")});
  }
  // Sorting by name makes the joined log texts come out in the same order on every run.
  std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.name < b.name; });
  return adapters;
}

std::string OrUnknown(const std::string& text) { return text.empty() ? "unknown" : text; }

}  // namespace

namespace KWHWInfo {

// When sys_vendor reads "QEMU" and the CPU lacks the flag, the result is "VM:1, hypervisor:0,
// vendor:QEMU, product:unknown" if product_name is empty. An exception gives an empty string.
std::wstring GetVMDetetorLog() {
  try {
    bool hypervisor = CpuHasHypervisorFlag();
    std::string vendor = FirstLine("/sys/class/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/class/dmi/id/product_name");
    bool virtualMachine = hypervisor || NamesVirtualMachine(vendor) || NamesVirtualMachine(product);
    return win32::Utf8ToWide(std::string("VM:") + (virtualMachine ? "1" : "0") +
                             ", hypervisor:" + (hypervisor ? "1" : "0") + ", vendor:" + OrUnknown(vendor) +
                             ", product:" + OrUnknown(product));
  } catch (...) {
    return std::wstring();
  }
}

// Adapters are joined by "; ", for example "eth0 address:... state:up mtu:1500; lo ...". There are
// no leading or trailing separators, and the result is empty when there are no adapters.
std::wstring GenNetAdapterLog() {
  try {
    std::string text;
    for (const Adapter& adapter : Adapters()) {
      if (!text.empty()) text += "; ";
      text += adapter.name + " address:" + OrUnknown(adapter.address) + " state:" + OrUnknown(adapter.state) +
              " mtu:" + OrUnknown(adapter.mtu);
    }
    return win32::Utf8ToWide(text);
  } catch (...) {
    return std::wstring();
  }
}

// The up count only counts an operstate of exactly "up". Names are joined by "|". An exception may
// leave the map empty or only partly filled.
std::map<std::string, std::string> GenNetAdpterMonitor() {
  std::map<std::string, std::string> records;
  try {
    std::vector<Adapter> adapters = Adapters();
    int up = 0;
    std::string names;
    for (const Adapter& adapter : adapters) {
      if (adapter.state == "up") ++up;
      names += (names.empty() ? "" : "|") + adapter.name;
    }
    records["NetAdapterCount"] = std::to_string(adapters.size());
    records["NetAdapterUpCount"] = std::to_string(up);
    records["NetAdapterNames"] = names;
  } catch (...) {}
  return records;
}

}  // namespace KWHWInfo
