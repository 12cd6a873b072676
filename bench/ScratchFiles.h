// The scratch files of a benchmark (inputs of hundreds of megabytes), removed however the bench
// ends: when the object goes (a return or an exception caught in main), and on SIGINT, SIGTERM,
// SIGHUP or SIGQUIT, after which the signal ends the process as it would have. The handler only
// unlinks paths kept ready as C strings, which is safe inside a signal handler; children forked
// to run a measured body inherit it, and their removing the same files first does no harm.
// One object per process.
//
//   CScratchFiles scratch({base + ".old", base + ".new"});
//   WriteVersions(base + ".old", base + ".new");  // Ctrl-C from here on leaves nothing behind
#pragma once

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

class CScratchFiles {
 public:
  static constexpr int kMostFiles = 8;

  // Paths longer than the kept buffer are not taken (the caller checks Complete()).
  CScratchFiles(std::initializer_list<std::string> paths) {
    for (const std::string& path : paths) {
      if (s_count == kMostFiles || path.size() >= sizeof(s_paths[0])) {
        m_complete = false;
        continue;
      }
      std::memcpy(s_paths[s_count], path.c_str(), path.size() + 1);
      ++s_count;
    }
    struct sigaction action {};
    action.sa_handler = &CScratchFiles::OnSignal;
    action.sa_flags = SA_RESETHAND;  // a second signal ends the process at once
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
  }
  ~CScratchFiles() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    RemoveAll();
    s_count = 0;
  }
  CScratchFiles(const CScratchFiles&) = delete;
  CScratchFiles& operator=(const CScratchFiles&) = delete;

  // Whether every path given is kept for removal.
  bool Complete() const { return m_complete; }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

  static void RemoveAll() {
    for (int i = 0; i < s_count; ++i) unlink(s_paths[i]);
  }
  // The disposition is back to the default by now: raising the signal again ends the
  // process by it once the handler returns.
  static void OnSignal(int signal) {
    RemoveAll();
    raise(signal);
  }

  bool m_complete = true;
  static inline char s_paths[kMostFiles][4096];
  static inline volatile sig_atomic_t s_count = 0;
};

// A scratch folder tree removed when the object goes (a return or an exception caught in main);
// a signal leaves it, as removing a tree is no work for a signal handler.
class CScratchTree {
 public:
  explicit CScratchTree(std::string folder) : m_folder(std::move(folder)) {}
  ~CScratchTree() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  CScratchTree(const CScratchTree&) = delete;
  CScratchTree& operator=(const CScratchTree&) = delete;

 private:
  const std::string m_folder;
};
