// The crash path proper runs inside a signal handler of a crashed process, so below the
// "in the handler" line only async-signal-safe calls are made (open, read, write, close,
// access, fstat, unlink, rename, _Fork, waitpid, poll, sigaction, clock_gettime, _exit) on memory
// prepared at the set-up: the Windows calls of the platform layer, which lock and allocate,
// have no place there.
#include "CrashPlan.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "InstallationChecks.h"
#include "MonitorKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "platform/win32.h"
#include "md5/Md5Digest.h"
#include "text/SignalSafeText.h"

namespace {

struct CRASH_ENTRY {
  std::string path;   // native, to test and read
  std::string shown;  // as the repair check names it: the program folder, "\" and the listed path
};

struct CRASH_PLAN {
  SHELL_KIND kind = SHELL_ORBAPP;
  bool listRead = false;
  std::vector<CRASH_ENTRY> entries;
  std::string repairDirLine;
  std::string updateIni;
  std::string runtimeLog;
  std::string fileList;
  std::string fileListPart;
  std::string followUp;
  long utcOffset = 0;  // seconds east of UTC at the set-up, for the log's local time
};

// Published once and never freed: a crash may read it at any time.
std::atomic<const CRASH_PLAN*> s_plan{nullptr};

// The report attaches finfo.txt: the handler waits this long for the child that writes it.
constexpr int kFileListWaitMs = 1000;
constexpr int kPollMs = 10;

const char kFollowUpProbe[] = "probe";
const char kFollowUpFileList[] = "finfo";

}  // namespace

void PrepareCrashPlan(SHELL_KIND kind) {
  auto* plan = new CRASH_PLAN;
  plan->kind = kind;
  std::vector<std::wstring> entries;
  plan->listRead = ReadRepairEntries(entries);
  for (const std::wstring& entry : entries)
    plan->entries.push_back({win32::ToNativePath(entry), win32::WideToUtf8(entry)});
  const std::wstring dir = GetModuleDir();
  plan->repairDirLine = win32::WideToUtf8(win32::FormatW(L"[IsNeedRepair] Repair dir=[%s\\]!", dir.c_str()));
  plan->updateIni = win32::ToNativePath(CombinePath(dir, L"Update.ini"));
  plan->runtimeLog =
      win32::ToNativePath(CombinePath(dir, kind == SHELL_DEALHOST ? L"Logs\\RuntimeTrade.log" : L"Logs\\Runtime.log"));
  plan->fileList = win32::ToNativePath(CombinePath(dir, L"finfo.txt"));
  plan->fileListPart = plan->fileList + ".part";
  plan->followUp = win32::ToNativePath(CombinePath(dir, kCrashFollowUpFile));
  __time64_t now = time(nullptr);
  struct tm local {};
  if (_localtime64_s(&local, &now) == 0) plan->utcOffset = local.tm_gmtoff;
  s_plan.store(plan);
}

void FinishCrashFollowUp(SHELL_KIND kind) {
  const std::wstring note = CombinePath(GetModuleDir(), kCrashFollowUpFile);
  FILE* file = _wfopen(note.c_str(), L"rb");
  if (!file) return;
  bool probe = false, fileList = false;
  char line[64];
  while (std::fgets(line, sizeof(line), file)) {
    line[std::strcspn(line, "\r\n")] = '\0';
    probe |= std::strcmp(line, kFollowUpProbe) == 0;
    fileList |= std::strcmp(line, kFollowUpFileList) == 0;
  }
  std::fclose(file);
  DeleteFileW(note.c_str());
  std::vector<std::wstring> entries;
  if (fileList && ReadRepairEntries(entries)) {
    WriteFileHashList(entries);
    WriteAppLine(L"finfo.txt, left by the last crash, written now");
  }
  if (probe && kind == SHELL_ORBAPP) {
    WriteAppLine(L"the last crash's probe, left by its handler, asked now");
    MonitorFuncNamespace::MonitorProbeCrash();
  }
}

// ---- in the handler ----

namespace {

using CText = CSignalSafeText<8192>;

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteAll(int fd, const std::string& text) { WriteAll(fd, text.data(), text.size()); }

// "2024-05-01 09:30:00.125" in the local time of the set-up's offset (the time zone cannot be
// read here).
void AddStamp(CText& text, long utcOffset) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const CIVIL_TIME local = CivilTimeOf(static_cast<int64_t>(now.tv_sec) + utcOffset);
  text.Decimal(static_cast<uint64_t>(local.year), 4).Add("-").Decimal(local.month, 2).Add("-");
  text.Decimal(local.day, 2).Add(" ").Decimal(local.hour, 2).Add(":").Decimal(local.minute, 2).Add(":");
  text.Decimal(local.second, 2).Add(".").Decimal(static_cast<uint64_t>(now.tv_nsec / 1000000), 3);
}

// One line of the runtime log, as LogKit writes the shells' lines: one append, so it never
// mixes with a line of another thread or process; and, as LogKit, only to a regular file: a link
// in the log's place is not followed, and a FIFO there would stop the handler at its open.
void WriteLogLine(const CRASH_PLAN& plan, std::initializer_list<const char*> parts) {
  CText line;
  AddStamp(line, plan.utcOffset);
  line.Add(" ").Decimal(kShellLogLevel).Add(" [COrbAppApp] ");
  for (const char* part : parts) line.AddEscaped(part);
  line.Add("\n");
  int fd = open(plan.runtimeLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) WriteAll(fd, line.Get(), line.Length());
  close(fd);
}

void NoteFollowUp(const CRASH_PLAN& plan, const char* what) {
  int fd = open(plan.followUp.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  WriteAll(fd, what, std::strlen(what));
  WriteAll(fd, "\n", 1);
  close(fd);
}

const CRASH_ENTRY* FirstMissing(const CRASH_PLAN& plan) {
  for (const CRASH_ENTRY& entry : plan.entries)
    if (access(entry.path.c_str(), F_OK) != 0) return &entry;
  return nullptr;
}

// MiscKit's rule: the lower-case MD5 of the content, empty when the file cannot be read.
bool FileMd5(const char* path, char hex[33]) {
  static char s_block[64 * 1024];
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Md5Digest md5;
  for (;;) {
    ssize_t n = read(fd, s_block, sizeof(s_block));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    md5.Update(s_block, static_cast<size_t>(n));
  }
  close(fd);
  md5.HexDigest(hex);
  return true;
}

// The child: the parent's crash handlers must not run here, and the parent's descriptors
// (the locks of its named objects among them) must not live on in this process.
[[noreturn]] void WriteFileListInChild(const CRASH_PLAN& plan) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGALRM}) sigaction(sig, &plain, nullptr);
  if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
    for (int fd = 3; fd < 4096; ++fd) close(fd);
  int out = open(plan.fileListPart.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (out < 0) _exit(1);
  for (const CRASH_ENTRY& entry : plan.entries) {
    char hex[33] = "";
    FileMd5(entry.path.c_str(), hex);
    WriteAll(out, entry.shown);
    WriteAll(out, "\t", 1);
    WriteAll(out, hex, std::strlen(hex));
    WriteAll(out, "\n", 1);
  }
  // Renamed whole, so the report never attaches half a list.
  if (close(out) != 0 || rename(plan.fileListPart.c_str(), plan.fileList.c_str()) != 0) _exit(1);
  _exit(0);
}

// Hashing every listed file may take long: a child does it, which the handler waits for a
// moment; past that the child finishes on its own and the report has the previous list.
void WriteFileList(const CRASH_PLAN& plan) {
  const pid_t child = _Fork();
  if (child == 0) WriteFileListInChild(plan);
  if (child < 0) {
    NoteFollowUp(plan, kFollowUpFileList);
    return;
  }
  for (int waited = 0; waited < kFileListWaitMs; waited += kPollMs) {
    const pid_t ended = waitpid(child, nullptr, WNOHANG);
    if (ended == child || (ended < 0 && errno != EINTR)) return;
    poll(nullptr, 0, kPollMs);
  }
}

}  // namespace

void RunPreCrashPlan() {
  const int savedErrno = errno;
  if (const CRASH_PLAN* plan = s_plan.load()) {
    const bool orbapp = plan->kind == SHELL_ORBAPP;
    bool repair = true;
    if (!plan->listRead) {
      if (orbapp) WriteLogLine(*plan, {"出现异常需要修复:打开 orb7_filelist.lst失败!"});
    } else {
      WriteLogLine(*plan, {plan->repairDirLine.c_str()});
      const CRASH_ENTRY* missing = FirstMissing(*plan);
      if (missing) WriteLogLine(*plan, {"出现异常需要修复:文件", missing->shown.c_str(), "不存在!"});
      repair = missing != nullptr;
    }
    if (repair) {
      if (orbapp) WriteLogLine(*plan, {"出现异常需要修复，删除update.ini"});
      unlink(plan->updateIni.c_str());
    }
    if (plan->listRead) WriteFileList(*plan);
  }
  errno = savedErrno;
}

void RunPostCrashPlan() {
  const int savedErrno = errno;
  if (const CRASH_PLAN* plan = s_plan.load()) {
    WriteLogLine(*plan, {"bugtrap 生成crash文件，check is need probe?"});
    NoteFollowUp(*plan, kFollowUpProbe);
  }
  errno = savedErrno;
}
