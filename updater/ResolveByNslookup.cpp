// The name-resolution fallback: asks a fixed public resolver through the system's nslookup.
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "NetHost.h"
#include "platform/win32.h"

namespace {

// The public resolver asked; its own address in the output is not an answer.
const wchar_t kPublicResolver[] = L"114.114.114.114";

// Runs nslookup hidden (never through a shell: the host is a checked name) and returns what
// it printed on standard output and standard error; empty when it cannot be started.
std::string RunNslookup(const std::wstring& host) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return {};
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  std::wstring commandLine = L"nslookup -timeout=1 -retry=1 " + host + L" " + kPublicResolver;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(write);  // the output ends when the child's copy closes
  std::string output;
  if (started) {
    char buffer[1024];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(read);
  return output;
}

std::vector<std::wstring> AddressTokens(const std::wstring& output) {
  static const std::wstring kSeparators = L" ,\t\r\n;|:\"";
  std::vector<std::wstring> addresses;
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = output.find_first_of(kSeparators, start);
    const std::wstring token = output.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!token.empty() && token != kPublicResolver && IsIPv4Literal(token)) addresses.push_back(token);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return addresses;
}

}  // namespace

std::wstring ResolveByNslookup(const std::wstring& url) {
  // A port in the URL belongs to the request, not to the name being looked up; and only a
  // well-formed name reaches the command line.
  const std::wstring host = HostWithoutPort(GetHostFromUrl(url));
  if (!IsValidHostName(host)) return {};
  const std::vector<std::wstring> addresses = AddressTokens(win32::Utf8ToWide(RunNslookup(host)));
  if (addresses.empty()) return {};
  std::minstd_rand pick(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() / 1000000));
  return addresses[pick() % addresses.size()];
}
