// The name-resolution fallback: asks a fixed public resolver through the system's nslookup.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "NetHost.h"
#include "platform/win32.h"

extern char** environ;

namespace {

// The public resolver asked; its own address in the output is not an answer.
const wchar_t kPublicResolver[] = L"114.114.114.114";

// Runs nslookup with an argument vector (never a shell) and returns what it printed on
// standard output and standard error; empty when it cannot be started.
std::string RunNslookup(const std::string& host) {
  const std::string resolver = win32::WideToUtf8(kPublicResolver);
  std::vector<std::string> args = {"nslookup", "-timeout=1", "-retry=1", host, resolver};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (started != 0) {
    close(out[0]);
    return {};
  }
  std::string output;
  char buffer[1024];
  for (;;) {
    const ssize_t got = read(out[0], buffer, sizeof buffer - 1);
    if (got > 0) {
      output.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  close(out[0]);
  // The output ended, so the program is ending: reap it rather than leave a zombie.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return output;
}

std::vector<std::wstring> AddressTokens(const std::wstring& output) {
  static const std::wstring kSeparators = L" ,\t\r\n;|:\"";
  std::vector<std::wstring> addresses;
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = output.find_first_of(kSeparators, start);
    const std::wstring token =
        output.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!token.empty() && token != kPublicResolver && IsIPv4Literal(token))
      addresses.push_back(token);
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
  const std::vector<std::wstring> addresses =
      AddressTokens(win32::Utf8ToWide(RunNslookup(win32::WideToUtf8(host))));
  if (addresses.empty()) return {};
  std::minstd_rand pick(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() / 1000000));
  return addresses[pick() % addresses.size()];
}
