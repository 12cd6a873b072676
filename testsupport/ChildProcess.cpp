/*
 * Starts a child with posix_spawn and sends its standard output (and standard error, if asked) to
 * close-on-exec pipes, or appends both to a file; its environment is the test's own plus changes.
 * The parent drains the pipes through Fill. TakeLine and ReadLine split the drained output into
 * lines. Wait keeps calling Fill while it polls waitpid without blocking, so a child that fills a
 * pipe can still finish. Reap records the exit code or 128 + signal once, and the destructor kills
 * a child that has not been reaped. ProcessAlive and KillProcess work on any pid through kill and
 * /proc.
 */
#include "testsupport/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "testsupport/WaitUntil.h"

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Entries without '=' are dropped, changes override inherited values, and removals come last, so a
// name both changed and removed ends up absent: PATH=/bin with changes {X:1} and removed {PATH}
// gives ["X=1"].
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes,
                                           const std::vector<std::string>& removed) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals) merged[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
  }
  for (const auto& [name, value] : changes) merged[name] = value;
  for (const std::string& name : removed) merged.erase(name);
  std::vector<std::string> lines;
  for (const auto& [name, value] : merged) lines.push_back(name + "=" + value);
  return lines;
}

// The pointers point into `texts` and end with a null entry, as argv and envp need; they stay
// valid only while `texts` is alive and not resized.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Clamped at zero because poll treats a negative timeout as waiting forever.
std::chrono::milliseconds Left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

}  // namespace

std::string TestProgram(const std::string& name) { return std::string(SUITE_TEST_BIN_DIR) + "/" + name; }

ChildOptions OnPath() {
  ChildOptions options;
  options.searchPath = true;
  return options;
}

// Empty PATH entries (a leading ':' or "::") are skipped, and the first executable match wins.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

ChildOptions Quiet(ChildOptions options) {
  options.readOutput = false;
  return options;
}

CChildProcess::CChildProcess(const std::string& program, const std::vector<std::string>& args,
                             const ChildOptions& options) {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  // A non-empty outputFile takes precedence over both read flags, so no pipe is made for it.
  const bool readOutput = options.readOutput && options.outputFile.empty();
  const bool readErrors = options.readErrors && options.outputFile.empty();
  // On failure m_pid stays -1, so the object reads as never started.
  if ((readOutput && pipe2(out, O_CLOEXEC) != 0) || (readErrors && pipe2(err, O_CLOEXEC) != 0)) return;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.outputFile.empty()) {
    // The file becomes the child's fd 1 and is then duplicated onto fd 2; the open must come first
    // for the dup2 to have a source.
    posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // dup2 clears close-on-exec on the new fd, so the child keeps the write end as its fd 1 while
  // the original pipe fds close at exec.
  if (readOutput) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (readErrors) posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());

  std::vector<std::string> argTexts{program};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = MergedEnvironment(options.environment, options.unsetEnvironment);
  std::vector<char*> argv = Pointers(argTexts), envp = Pointers(envTexts);
  const int rc = options.searchPath ? posix_spawnp(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                                    : posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure through its return value, not errno; resetting m_pid makes
  // Started() false.
  if (rc != 0) m_pid = -1;
  // The parent drops its write ends; otherwise reads would never reach end-of-file after the child
  // closes its own.
  for (int fd : {out[1], err[1]})
    if (fd >= 0) close(fd);
  m_out = out[0];
  m_err = err[0];
  // With no output pipe, OutputEnded() is true from the start.
  m_outputClosed = m_out < 0;
  if (m_pid > 0) return;
  for (int* fd : {&m_out, &m_err}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  m_outputClosed = true;
}

// The source is left with no pid and no fds, so its destructor neither kills nor closes anything.
CChildProcess::CChildProcess(CChildProcess&& other) noexcept
    : m_pid(other.m_pid),
      m_out(other.m_out),
      m_err(other.m_err),
      m_outputClosed(other.m_outputClosed),
      m_output(std::move(other.m_output)),
      m_errors(std::move(other.m_errors)),
      m_reaped(other.m_reaped),
      m_code(other.m_code),
      m_signal(other.m_signal) {
  other.m_pid = -1;
  other.m_out = other.m_err = -1;
}

CChildProcess::~CChildProcess() {
  if (m_pid > 0 && !m_reaped) Kill();
  for (int fd : {m_out, m_err})
    if (fd >= 0) close(fd);
}

// Returns true once the child is reaped, or when it never started. A nonblocking call on a live
// child returns false, because waitpid returns 0. After one success waitpid is never called again
// for this object. Example: a child ended by SIGKILL (9) gets m_signal 9 and m_code 137.
bool CChildProcess::Reap(bool block) {
  if (m_pid <= 0) return true;
  if (m_reaped) return true;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(m_pid, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done != m_pid) return false;
  m_reaped = true;
  m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + m_signal;
  return true;
}

// Running() can itself perform the reap, after which Signal() and Wait's result are available.
bool CChildProcess::Running() { return m_pid > 0 && !Reap(false); }

// Each ready fd gets at most one 4096-byte read per call. A zero read, or an error other than
// EINTR, closes that fd. The return value is true whenever poll reported readiness, even if only
// end-of-file was seen.
bool CChildProcess::Fill(std::chrono::milliseconds limit) {
  pollfd fds[2];
  int count = 0;
  if (m_out >= 0) fds[count++] = {m_out, POLLIN, 0};
  if (m_err >= 0) fds[count++] = {m_err, POLLIN, 0};
  if (count == 0 || poll(fds, count, static_cast<int>(limit.count())) <= 0) return false;
  for (int i = 0; i < count; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char chunk[4096];
    const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
    // Decided before the fd is closed and its member reset to -1.
    const bool isOutput = fds[i].fd == m_out;
    if (n > 0) {
      (isOutput ? m_output : m_errors).append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    close(fds[i].fd);
    if (isOutput) {
      m_out = -1;
      m_outputClosed = true;
    } else {
      m_err = -1;
    }
  }
  return true;
}

// Text after the last line break stays in m_output (visible through Output()) until its break
// arrives; a '\r' before the break is kept.
std::optional<std::string> CChildProcess::TakeLine() {
  Fill(std::chrono::milliseconds(0));
  const size_t end = m_output.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = m_output.substr(0, end);
  m_output.erase(0, end + 1);
  return line;
}

// Waits in poll slices of at most 100 ms. An empty line in the output also returns "", the same as
// a timeout.
std::string CChildProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (std::optional<std::string> line = TakeLine()) return *line;
    // Once standard output has closed, a final line without a break is not returned here.
    if (m_out < 0 || Left(deadline).count() == 0) return std::string();
    Fill(std::min(Left(deadline), std::chrono::milliseconds(100)));
  }
}

// While any pipe is open, the loop waits on it for up to 20 ms per turn so the child is never
// blocked writing. Otherwise it sleeps 2 ms. With a limit of 0 the child is killed on the first
// turn unless it has already ended. The result stays -1 if the blocking reap fails.
int CChildProcess::Wait(std::chrono::milliseconds limit) {
  if (m_pid <= 0) return -1;
  const auto deadline = Clock::now() + limit;
  while (!Reap(false)) {
    if (Left(deadline).count() == 0) {
      kill(m_pid, SIGKILL);
      Reap(true);
      break;
    }
    if (m_out >= 0 || m_err >= 0) Fill(std::min(Left(deadline), std::chrono::milliseconds(20)));
    else usleep(2000);
  }
  // What it wrote before ending is still in the pipes (a child of its own may keep them open).
  while (Fill(std::chrono::milliseconds(0))) {}
  return m_code;
}

// A child that handles SIGTERM and exits normally yields its own exit code; if it is still running
// after `limit`, Wait sends SIGKILL.
int CChildProcess::Stop(std::chrono::milliseconds limit) {
  if (m_pid <= 0) return -1;
  if (!m_reaped) kill(m_pid, SIGTERM);
  return Wait(limit);
}

void CChildProcess::Kill() {
  if (m_pid <= 0 || m_reaped) return;
  kill(m_pid, SIGKILL);
  Reap(true);
}

// Wait has already reaped the child, so the destructor at return only closes pipes; Output() and
// Errors() are copied before that.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options,
                     std::chrono::milliseconds limit) {
  CChildProcess child(program, args, options);
  RunResult result;
  result.code = child.Wait(limit);
  result.signal = child.Signal();
  result.output = child.Output();
  result.errors = child.Errors();
  return result;
}

// Quiet leaves standard output, and standard error (not read by default), to the test's own
// streams.
int RunShell(const std::string& commandLine) { return RunProgram("/bin/sh", {"-c", commandLine}, Quiet({})).code; }

// kill(pid, 0) fails for a process the test may not signal, which then counts as not alive. The
// state letter follows the last ')' and a space; the last ')' is used because the command name may
// itself contain ')'. An unreadable stat file counts as alive.
bool ProcessAlive(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

// A zombie counts as gone, so the wait ends even when another parent never reaps the process.
void KillProcess(pid_t pid) {
  if (pid > 0) kill(pid, SIGKILL);
  WaitUntil([pid] { return !ProcessAlive(pid); });
}

}  // namespace testsupport
