/*
 * Picks a uid with no passwd entry and no existing /tmp runtime name, then builds setpriv argument
 * lists that run programs under that uid with no supplementary groups.
 */
#include "testsupport/UserOfNoAccount.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "testsupport/ChildProcess.h"

namespace testsupport {

namespace {

// Far above the ids that accounts and their processes get, and apart for each test process.
constexpr uid_t kFirstId = 3000000000u;
constexpr uid_t kIds = 1000000000u;

}  // namespace

bool CUserOfNoAccount::Possible() { return geteuid() == 0 && !FindOnPath("setpriv").empty(); }

CUserOfNoAccount::CUserOfNoAccount() : m_setpriv(FindOnPath("setpriv")) {
  for (uid_t i = 0;; ++i) {
    // The search starts at the pid times 64 within the range, so test processes running at once
    // look in different places; pid 1000 tries 3000064000, then 3000064001, until both checks
    // pass.
    m_uid = kFirstId + (static_cast<uid_t>(getpid()) * 64u + i) % kIds;
    struct stat st {};
    if (!getpwuid(m_uid) && lstat(TempRuntimeName().c_str(), &st) != 0) break;
  }
}

CUserOfNoAccount::~CUserOfNoAccount() {
  std::error_code ec;
  // Removes the runtime name whether the user's program or TakeTempRuntimeName made it; errors are
  // ignored.
  std::filesystem::remove_all(TempRuntimeName(), ec);
}

void CUserOfNoAccount::Give(const std::string& folder) const {
  if (chown(folder.c_str(), m_uid, m_uid) != 0) std::perror(("chown " + folder).c_str());
}

std::string CUserOfNoAccount::TempRuntimeName() const { return "/tmp/suite-runtime-" + std::to_string(m_uid); }

bool CUserOfNoAccount::TakeTempRuntimeName() const { return mkdir(TempRuntimeName().c_str(), 0700) == 0; }

std::vector<std::string> CUserOfNoAccount::Arguments(const std::string& program,
                                                     const std::vector<std::string>& args) const {
  // Real uid and gid are both set to the same number; "--" keeps the program's own arguments from
  // being read as setpriv's.
  std::vector<std::string> all = {"--reuid=" + std::to_string(m_uid), "--regid=" + std::to_string(m_uid),
                                  "--clear-groups", "--", program};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::map<std::string, std::string> CUserOfNoAccount::NoFolderVariables() {
  return {{"XDG_RUNTIME_DIR", "/nonexistent/run"}, {"TMPDIR", "/nonexistent/tmp"}, {"HOME", "/nonexistent/home"}};
}

}  // namespace testsupport
