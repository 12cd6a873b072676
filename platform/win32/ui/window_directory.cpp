/*
 * Keeps the window directory's files for this process and reads those of others. The constructor
 * clears files left under this process id and takes the lock; on failure it empties m_folder, so
 * Publish and OtherProcessesWindows return at once and AllocateHandle uses its per-process
 * numbering. AllocateHandle takes blocks of handles from the shared counter file, and Publish
 * rewrites this process's record file. OtherProcessesWindows tests each other process's lock
 * before reading its records, deleting the files of any whose lock is free. AllocateHandle and
 * Publish share m_mutex; readers take no mutex and rely on Publish's rename to see whole files.
 */
#include "platform/win32/ui/window_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/win32/text.h"
#include "platform/win32/ui/runtime_folder.h"

namespace win32::ui {

namespace {

// Handles are even-spaced from kFirstHandle, and each access to the counter file takes kBlock of
// them, moving the counter by 64 * 2 = 128.
constexpr uint32_t kFirstHandle = 0x10010;
constexpr uint32_t kHandleLimit = 0x7FFFFFF0;  // handles stay below 2^31
constexpr uint32_t kHandleStep = 2;
constexpr uint32_t kBlock = 64;

// A length of 0 covers the whole file. An open-file-description lock belongs to this descriptor,
// so even this process conflicts with it through another descriptor. With wait false it fails at
// once on a conflict.
bool LockWhole(int fd, short type, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}

// A backslash, tab, newline or carriage return in a class name or title would split a field or a
// line, so each becomes a backslash and a letter: a tab becomes the two characters \t.
std::string Escape(const std::wstring& text) {
  std::string out;
  for (char c : WideToUtf8(text)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// A backslash takes the next character, turning t, n and r back into control characters and
// keeping any other; a backslash at the very end stays as it is.
std::wstring Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char n = text[++i];
      out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += text[i];
    }
  }
  return Utf8ToWide(out);
}

// The message numbers a window takes from other processes, as "c401,10" (hexadecimal).
std::string AcceptedField(const std::set<UINT>& accepted) {
  std::string field;
  char number[16];
  // The set runs in ascending order, so {0xc401, 0x10} gives "10,c401"; an empty set gives an
  // empty field.
  for (UINT message : accepted) {
    std::snprintf(number, sizeof number, "%s%x", field.empty() ? "" : ",", message);
    field += number;
  }
  return field;
}

std::set<UINT> ParseAccepted(const std::string& field) {
  std::set<UINT> accepted;
  for (size_t start = 0; start < field.size();) {
    size_t comma = field.find(',', start);
    if (comma == std::string::npos) comma = field.size();
    accepted.insert(static_cast<UINT>(std::strtoul(field.substr(start, comma - start).c_str(), nullptr, 16)));
    start = comma + 1;
  }
  return accepted;
}

HWND ToHandle(unsigned long value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }
unsigned long FromHandle(HWND hwnd) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)); }

}  // namespace

CWindowDirectory& CWindowDirectory::Instance() {
  // Never destroyed: windows may be published from static destructors of other objects.
  static CWindowDirectory* s_instance = new CWindowDirectory();
  return *s_instance;
}

CWindowDirectory::CWindowDirectory() {
  std::string folder = RuntimeFolder("windows");
  if (folder.empty()) return;
  m_folder = folder;
  pid_t self = getpid();
  RemoveStaleFilesOf(self);
  // On failure the half-made lock is dropped and m_folder cleared, so Available reports false and
  // windows stay inside this process.
  if (!HoldOwnLock()) {
    std::fprintf(stderr, "win32: cannot hold the window directory lock: %s\n", std::strerror(errno));
    if (m_lockFd >= 0) close(m_lockFd);
    m_lockFd = -1;
    unlink(FilePath(self, "lock.tmp").c_str());
    m_folder.clear();
  }
}

bool CWindowDirectory::HoldOwnLock() {
  // Locked under a name readers skip, then renamed into place: a reader that found the lock
  // file free in between would take this process for dead and delete its files.
  pid_t self = getpid();
  const std::string temp = FilePath(self, "lock.tmp");
  // O_NOFOLLOW refuses a symbolic link under the temp name. The lock does not wait, and rename
  // keeps the inode, so the lock on m_lockFd moves with the file to its final name and lasts while
  // the descriptor stays open.
  m_lockFd = open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  return m_lockFd >= 0 && LockWhole(m_lockFd, F_WRLCK, false) &&
         rename(temp.c_str(), FilePath(self, "lock").c_str()) == 0;
}

std::string CWindowDirectory::FilePath(pid_t pid, const char* kind) const {
  return m_folder + "/p" + std::to_string(pid) + "." + kind;
}

std::string CWindowDirectory::SocketPath(pid_t pid) const {
  return m_folder.empty() ? std::string() : FilePath(pid, "sock");
}

HWND CWindowDirectory::AllocateHandle() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_handlesLeft == 0) {
    uint32_t start = 0;
    if (!m_folder.empty()) {
      int fd = open((m_folder + "/next-hwnd").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd >= 0 && LockWhole(fd, F_WRLCK, true)) {
        char buf[32] = {};
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        unsigned long value = n > 0 ? std::strtoul(buf, nullptr, 10) : 0;
        // An empty or out-of-range counter starts again at kFirstHandle; the upper bound leaves
        // room for a whole block. Example: the file holds 65552, so this process takes 65552,
        // 65554, …, 65678 and writes back 65680.
        if (value < kFirstHandle || value >= kHandleLimit - kBlock * kHandleStep) value = kFirstHandle;
        start = static_cast<uint32_t>(value);
        std::string next = std::to_string(value + kBlock * kHandleStep);
        // Padded with spaces so a shorter number overwrites a longer one completely; strtoul stops
        // at the first space. A failed write gives up the block for the per-process numbering.
        next.resize(sizeof buf - 1, ' ');
        if (pwrite(fd, next.data(), next.size(), 0) != static_cast<ssize_t>(next.size())) start = 0;
      }
      if (fd >= 0) close(fd);  // closing the descriptor drops its lock
    }
    // Example without the counter: pid 1234 on the first call gives 65552 + 1234 * 4096 = 5120016;
    // later blocks add the previous m_nextHandle modulo 4096. The 18-bit mask keeps the start
    // below 2^31.
    if (start == 0) {
      // No shared counter: keep handles apart from other processes by the process id.
      start = kFirstHandle + ((static_cast<uint32_t>(getpid()) & 0x3FFFF) << 12) + m_nextHandle % 4096;
    }
    m_nextHandle = start;
    m_handlesLeft = kBlock;
  }
  HWND hwnd = ToHandle(m_nextHandle);
  m_nextHandle += kHandleStep;
  --m_handlesLeft;
  return hwnd;
}

// Every line has six tab-separated fields: handle, thread, parent, class, title and accepted
// messages. An empty accepted set still writes the sixth field, empty, which ReadRecords reads as
// accepting nothing.
void CWindowDirectory::Publish(const std::vector<CWindowRecord>& own) {
  if (m_folder.empty()) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  std::ostringstream text;
  for (const CWindowRecord& r : own) {
    text << FromHandle(r.hwnd) << '\t' << r.tid << '\t' << FromHandle(r.parent) << '\t' << Escape(r.className) << '\t'
         << Escape(r.title) << '\t' << AcceptedField(r.accepted) << '\n';
  }
  pid_t self = getpid();
  std::string path = FilePath(self, "wnd");
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out) {
      std::fprintf(stderr, "win32: cannot write %s\n", temp.c_str());
      return;
    }
  }
  // The rename swaps the record in one step, so a reader sees the old or the new file whole; after
  // a failed write the old file stays.
  if (rename(temp.c_str(), path.c_str()) != 0)
    std::fprintf(stderr, "win32: cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
}

bool CWindowDirectory::IsOwnerAlive(pid_t pid) {
  std::string lockPath = FilePath(pid, "lock");
  int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // Getting the write lock without waiting means no process holds it, so the owner is gone; a
  // failure for any reason counts as alive.
  bool alive = !LockWhole(fd, F_WRLCK, false);
  if (!alive) {
    // We hold the dead owner's lock. Delete its files only while the lock file is still the
    // one we locked, so a new process that reused the id keeps its own.
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && stat(lockPath.c_str(), &named) == 0 && held.st_ino == named.st_ino) {
      unlink(FilePath(pid, "wnd").c_str());
      unlink(FilePath(pid, "sock").c_str());
      unlink(lockPath.c_str());
    }
  }
  close(fd);
  return alive;
}

void CWindowDirectory::RemoveStaleFilesOf(pid_t pid) {
  for (const char* kind : {"wnd", "sock", "lock", "wnd.tmp", "lock.tmp"}) unlink(FilePath(pid, kind).c_str());
}

std::vector<CWindowRecord> CWindowDirectory::ReadRecords(pid_t pid) {
  std::vector<CWindowRecord> records;
  std::ifstream in(FilePath(pid, "wnd"), std::ios::binary);
  std::string line;
  // Five fields mean a record without the accepted list, so listsAccepted is false and the window
  // takes every message. Any other count, a blank line among them, is skipped.
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() != 5 && fields.size() != 6) continue;
    CWindowRecord r;
    r.hwnd = ToHandle(std::strtoul(fields[0].c_str(), nullptr, 10));
    r.pid = pid;
    r.tid = static_cast<pid_t>(std::strtol(fields[1].c_str(), nullptr, 10));
    r.parent = ToHandle(std::strtoul(fields[2].c_str(), nullptr, 10));
    r.className = Unescape(fields[3]);
    r.title = Unescape(fields[4]);
    r.listsAccepted = fields.size() == 6;
    if (r.listsAccepted) r.accepted = ParseAccepted(fields[5]);
    records.push_back(std::move(r));
  }
  return records;
}

std::vector<CWindowRecord> CWindowDirectory::OtherProcessesWindows() {
  std::vector<CWindowRecord> all;
  if (m_folder.empty()) return all;
  DIR* dir = opendir(m_folder.c_str());
  if (!dir) return all;
  std::vector<pid_t> pids;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    size_t len = std::strlen(name);
    // Only names ending in .lock count, so a process still holding p<pid>.lock.tmp is never
    // tested; "p.lock" parses to 0 and is dropped below.
    if (name[0] != 'p' || len < 6 || std::strcmp(name + len - 5, ".lock") != 0) continue;
    pids.push_back(static_cast<pid_t>(std::strtol(name + 1, nullptr, 10)));
  }
  closedir(dir);
  pid_t self = getpid();
  for (pid_t pid : pids) {
    if (pid <= 0 || pid == self || !IsOwnerAlive(pid)) continue;
    std::vector<CWindowRecord> records = ReadRecords(pid);
    all.insert(all.end(), records.begin(), records.end());
  }
  return all;
}

bool CWindowDirectory::FindOther(HWND hwnd, CWindowRecord& out) {
  for (CWindowRecord& r : OtherProcessesWindows()) {
    if (r.hwnd == hwnd) {
      out = std::move(r);
      return true;
    }
  }
  return false;
}

}  // namespace win32::ui
