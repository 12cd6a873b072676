// An install killed at every file-changing call in turn: after the next start's settling the
// installation is wholly the old or wholly the new version, the client starts, and nothing
// is left behind. The install runs in a child process; a preloaded library kills it with
// SIGKILL just before its N-th call that changes the file system.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "TestBytes.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

extern char** environ;

using namespace testsupport;
using namespace testutil;

namespace {

using Tree = std::map<std::string, std::string>;

// Taken while a program is started and while an installation's files are written: a child
// started meanwhile would inherit the descriptor of an executable being written, and starting
// that executable would then fail with ETXTBSY (the kill points run on several threads).
std::mutex s_startOrWrite;

struct ChildResult {
  bool killed = false;
  int exitCode = -1;
};

ChildResult RunChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0 && std::string(*e).rfind("KILLSHIM_", 0) != 0)
      env.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  ChildResult result;
  {
    std::lock_guard<std::mutex> starting(s_startOrWrite);
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return result;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return result;
  result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void WriteTree(const fs::path& root, const Tree& tree) {
  for (const auto& [rel, data] : tree) {
    WriteFile(root / rel, data);
    if (rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".exe") == 0)
      fs::permissions(root / rel, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
}

// Every file below root except the update area (the pass clears it afterwards).
Tree ReadInstalledTree(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (rel == "update" || rel == "bak") {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory()) tree[rel] = ReadFile(it->path());
  }
  return tree;
}

std::string RunClient(const fs::path& exe) {
  FILE* pipe = nullptr;
  {
    std::lock_guard<std::mutex> starting(s_startOrWrite);
    pipe = popen(("'" + exe.string() + "' 2>/dev/null").c_str(), "r");
  }
  if (pipe == nullptr) return "<not started>";
  std::string out;
  char buffer[64];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  return pclose(pipe) == 0 ? out : "<failed>";
}

class CrashConsistencyTest : public ::testing::Test {
 protected:
  CTempFolder m_dir;
  Tree m_old, m_new, m_changes;

  void SetUp() override {
    const std::string big = RandomBytes(200000, 41);
    m_old = {{"orbapp.exe", "#!/bin/sh\necho old\n"},
             {"config/liveupdatecfg.ini", "[LIVEUPDATE_CFG]\nBIN_FILE=orbapp.exe\nLIVEUPDATE_ID=100\n"},
             {"update.ini", "base 100"},
             {"lib/core.dll", big},
             {"lib/same.dll", "unchanged"},
             {"data/user.dat", "the user's own data"}};
    m_changes = {{"orbapp.exe", "#!/bin/sh\necho new\n"},
                 {"config/liveupdatecfg.ini", "[LIVEUPDATE_CFG]\nBIN_FILE=orbapp.exe\nLIVEUPDATE_ID=101\n"},
                 {"update.ini", "base 101"},
                 {"lib/core.dll", Edited(big, 10, 42)},
                 {"lib/added.dll", "added by the update"},
                 {"plugins/fresh/p.dll", "a new folder's file"}};
    // The updater itself (this harness's child) lives in the installation, and the update
    // brings a new one of it.
    const std::string updater = ReadFile(INSTALL_CHILD);
    m_old["ferrowin.exe"] = updater;
    m_changes["ferrowin.exe"] = updater + "\n# next version\n";
    m_new = m_old;
    for (const auto& [rel, data] : m_changes) m_new[rel] = data;
    WriteTree(m_dir / "template", m_old);
    WriteTree(m_dir / "template/update/ready", m_changes);
  }

  fs::path FreshInstallation(const std::string& name) {
    const fs::path run = m_dir / name;
    fs::remove_all(run);
    std::lock_guard<std::mutex> writing(s_startOrWrite);
    fs::copy(m_dir / "template", run, fs::copy_options::recursive);
    return run;
  }

  // The settled installation must be one version as a whole, with a client that starts.
  void ExpectWholeVersion(const fs::path& run, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_FALSE(fs::exists(run / "update/ferrowin.rcd"));
    const Tree tree = ReadInstalledTree(run);
    const bool isOld = tree == m_old;
    const bool isNew = tree == m_new;
    EXPECT_TRUE(isOld || isNew) << "mixed installation or leftovers";
    if (!isOld && !isNew) {
      for (const auto& [rel, data] : tree)
        ADD_FAILURE() << rel
                      << (m_old.count(rel) && m_old.at(rel) == data   ? " (old)"
                          : m_new.count(rel) && m_new.at(rel) == data ? " (new)"
                                                                      : " (other)");
      return;
    }
    EXPECT_EQ(RunClient(run / "orbapp.exe"), isOld ? "old\n" : "new\n");
  }
};

TEST_F(CrashConsistencyTest, KilledAtEveryFileOperationSettlesToOneWholeVersion) {
  // An uninterrupted install first: the whole new version, and the number of its calls that
  // change the file system, each of which is then a kill point.
  const fs::path whole = FreshInstallation("whole");
  const fs::path counted = m_dir / "calls.txt";
  const ChildResult install = RunChild({(whole / "ferrowin.exe").string(), "install", whole.string()},
                                       {"LD_PRELOAD=" KILL_SHIM, "KILLSHIM_COUNT=" + counted.string()});
  ASSERT_FALSE(install.killed);
  ASSERT_EQ(install.exitCode, 0) << "install failed without a kill";
  ExpectWholeVersion(whole, "uninterrupted install");
  EXPECT_TRUE(ReadInstalledTree(whole) == m_new);
  const int calls = std::atoi(ReadFile(counted).c_str());
  ASSERT_GT(calls, 20);
  ASSERT_LT(calls, 2000);

  // Each kill point in an installation of its own, several at a time (each run is a process
  // start; the points are independent of one another).
  std::atomic<int> next{1};
  std::atomic<int> killPoints{0};
  std::atomic<int> settleKillPoints{0};
  auto killAtEachPoint = [&] {
    for (int n = next++; n <= calls && !HasFailure(); n = next++) {
      const fs::path run = FreshInstallation("run" + std::to_string(n));
      const ChildResult killed = RunChild({(run / "ferrowin.exe").string(), "install", run.string()},
                                          {"LD_PRELOAD=" KILL_SHIM, "KILLSHIM_AT=" + std::to_string(n)});
      EXPECT_TRUE(killed.killed) << "the install made fewer calls than uninterrupted, killed at " << n;
      if (!killed.killed) return;
      ++killPoints;

      // The next start settles; it may itself be killed, and the start after it settles again.
      // While the updater's own file is being swapped its name is briefly free: the user then
      // starts the client, whose name holds the updater's copy during the install.
      for (int m = 1;; ++m) {
        const fs::path updater = fs::exists(run / "ferrowin.exe") ? run / "ferrowin.exe" : run / "orbapp.exe";
        const ChildResult settle = RunChild({updater.string(), "settle", run.string()},
                                            {"LD_PRELOAD=" KILL_SHIM, "KILLSHIM_AT=" + std::to_string(m)});
        if (!settle.killed) {
          EXPECT_EQ(settle.exitCode, 0) << "settling failed after a kill at call " << n;
          break;
        }
        ++settleKillPoints;
        if (m >= 2000) {
          ADD_FAILURE() << "settling never finished after a kill at call " << n;
          return;
        }
      }
      ExpectWholeVersion(run, "killed at file operation " + std::to_string(n));
      fs::remove_all(run);
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back(killAtEachPoint);
  for (std::thread& worker : workers) worker.join();

  std::printf("install kill points tried: %d, settle kill points tried: %d\n", killPoints.load(),
              settleKillPoints.load());
  RecordProperty("install_kill_points", killPoints.load());
  RecordProperty("settle_kill_points", settleKillPoints.load());
  EXPECT_EQ(killPoints.load(), calls);
}

}  // namespace
