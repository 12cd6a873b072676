// The crash signals' handler. It runs inside a signal handler of a crashed process, so it uses
// only async-signal-safe calls (open, write, mkdir, read, fstat, sigaction, alarm, raise) and
// memory prepared in advance. Order: pre-error handler, report folder, post-error handler,
// then the signal again with its default action, so the process ends as crashed (exit status
// and core dump as without the reporter). alarm() bounds the whole handling: a handler or a
// copy that hangs is cut off and the default action follows.
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "outside/bugtrap/CrashHandler.h"
#include "outside/bugtrap/ThreadSignalStacks.h"
#include "text/SignalSafeText.h"

namespace {

const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<const CRASH_PLAN*> s_plan{nullptr};
std::atomic<pid_t> s_handlingThread{0};
volatile sig_atomic_t s_crashSignal = 0;
unsigned s_timeLimitSeconds = 10;
char s_copyBuffer[64 * 1024];

// Long enough for a path and the words around it.
using CText = CSignalSafeText<PATH_MAX + 256>;

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteText(int fd, const CText& text) { WriteAll(fd, text.Get(), text.Length()); }
void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

// "20240501-093000" in UTC: the local time zone cannot be read inside a signal handler.
void AddUtcStamp(CText& text) {
  const CIVIL_TIME now = CivilTimeOf(static_cast<int64_t>(time(nullptr)));
  text.Decimal(static_cast<uint64_t>(now.year), 4).Decimal(now.month, 2).Decimal(now.day, 2).Add("-");
  text.Decimal(now.hour, 2).Decimal(now.minute, 2).Decimal(now.second, 2);
}

// Copies a regular file without following a link at its name; the report's line about it.
void CopyAttachment(const CRASH_ATTACHMENT& attachment, const char* filesFolder, int report) {
  CText line;
  int source = open(attachment.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) {
    line.Add(errno == ELOOP ? "  link, not copied: " : "  missing: ").Add(attachment.path).Add("\n");
    WriteText(report, line);
    return;
  }
  struct stat st;
  if (fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(source);
    WriteText(report, line.Add("  not a regular file, not copied: ").Add(attachment.path).Add("\n"));
    return;
  }
  CText target;
  target.Add(filesFolder).Add("/").Add(attachment.copy);
  int copy = open(target.Get(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (copy < 0) {
    close(source);
    WriteText(report, line.Add("  not copied: ").Add(attachment.path).Add("\n"));
    return;
  }
  for (;;) {
    ssize_t n = read(source, s_copyBuffer, sizeof(s_copyBuffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    WriteAll(copy, s_copyBuffer, static_cast<size_t>(n));
  }
  close(copy);
  close(source);
  WriteText(report, line.Add("  copied: ").Add(attachment.path).Add(" -> files/").Add(attachment.copy).Add("\n"));
}

void WriteReport(const CRASH_PLAN& plan, int sig, const siginfo_t* info) {
  for (const std::string& folder : plan.baseFolders) mkdir(folder.c_str(), 0700);

  CText folder;
  folder.Add(plan.base).Add("/");
  AddUtcStamp(folder);
  folder.Add("-").Decimal(static_cast<uint64_t>(getpid()));
  if (mkdir(folder.Get(), 0700) != 0) return;

  CText reportPath;
  reportPath.Add(folder.Get()).Add("/report.txt");
  int report = open(reportPath.Get(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (report < 0) return;

  CText head;
  head.Add("signal: ").Decimal(static_cast<uint64_t>(sig)).Add(" (").Add(SignalName(sig)).Add(")\n");
  head.Add("code: ").Decimal(static_cast<uint64_t>(static_cast<unsigned>(info ? info->si_code : 0))).Add("\n");
  // A fault has an address; a signal sent by a process has a sender instead.
  if (info && info->si_code > 0) head.Add("address: 0x").Hex(reinterpret_cast<uintptr_t>(info->si_addr), 16).Add("\n");
  else if (info) head.Add("sent by process: ").Decimal(static_cast<uint64_t>(info->si_pid)).Add("\n");
  head.Add("process: ").Decimal(static_cast<uint64_t>(getpid())).Add("\n");
  head.Add("time (UTC): ");
  AddUtcStamp(head);
  head.Add("\n");
  WriteText(report, head);
  WriteText(report, plan.configuration.c_str());

  CText files;
  files.Add(folder.Get()).Add("/files");
  WriteText(report, "attachments:\n");
  if (!plan.attachments.empty() && mkdir(files.Get(), 0700) == 0)
    for (const CRASH_ATTACHMENT& attachment : plan.attachments) CopyAttachment(attachment, files.Get(), report);

  WriteText(report, "backtrace:\n");
  void* frames[64];
  int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, report);
  close(report);
}

// Ends the process with the signal's default action.
[[noreturn]] void EndWith(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  _exit(128 + sig);  // only if the default action let the process live
}

void OnTimeLimit(int) { EndWith(s_crashSignal ? s_crashSignal : SIGABRT); }

void ArmTimeLimit() {
  struct sigaction action {};
  action.sa_handler = OnTimeLimit;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  sigaction(SIGALRM, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  alarm(s_timeLimitSeconds);
}

void OnCrash(int sig, siginfo_t* info, void*) {
  pid_t self = gettid();
  pid_t expected = 0;
  if (!s_handlingThread.compare_exchange_strong(expected, self)) {
    // A crash inside the handling itself ends the process at once; another thread's crash
    // waits: the first one reports and then ends the process.
    if (expected == self) EndWith(s_crashSignal ? s_crashSignal : sig);
    for (;;) pause();
  }
  s_crashSignal = sig;
  ArmTimeLimit();
  const CRASH_PLAN* plan = s_plan.load();
  if (plan) {
    if (plan->preHandler) plan->preHandler(plan->preParam);
    WriteReport(*plan, sig, info);
    if (plan->postHandler) plan->postHandler(plan->postParam);
  }
  EndWith(sig);
}

}  // namespace

void PublishCrashPlan(const CRASH_PLAN* plan) { s_plan.store(plan); }

void InstallCrashHandlers(unsigned timeLimitSeconds) {
  s_timeLimitSeconds = timeLimitSeconds;
  // backtrace() loads its unwinder on first use, which allocates: do that now, not in a crash.
  void* frames[4];
  backtrace(frames, 4);

  // A stack overflow leaves no stack to handle it on: the handler runs on a stack of its own,
  // this thread's kept for the process's life.
  MakeThreadSignalStack();

  struct sigaction action {};
  action.sa_sigaction = OnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int sig : kCrashSignals) sigaction(sig, &action, nullptr);
}
