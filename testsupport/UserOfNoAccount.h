// A user of no account, for a test run as root that needs a program run by another user: a
// user id that no account of the user database has, so it has no home of its own and nothing
// of a real user's is touched. Its programs run through setpriv; the test gives it the
// folders it may write in (each folder on the way that is closed to others, too). Its name in
// the system temp folder, where the platform layer would make its runtime folder, can be
// taken by root first, as another user could; that name is removed when the object goes,
// whoever made it.
//
//   if (!testsupport::CUserOfNoAccount::Possible()) GTEST_SKIP() << "needs root and setpriv";
//   testsupport::CUserOfNoAccount user;
//   user.Give(temp.Native());
//   CChildProcess run(user.Setpriv(), user.Arguments(program, {"--flag"}), options);
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

class CUserOfNoAccount {
 public:
  // Run as root, with setpriv on PATH.
  static bool Possible();

  CUserOfNoAccount();
  ~CUserOfNoAccount();
  CUserOfNoAccount(const CUserOfNoAccount&) = delete;
  CUserOfNoAccount& operator=(const CUserOfNoAccount&) = delete;

  uid_t Uid() const { return m_uid; }
  // The user owns `folder` (not what it holds).
  void Give(const std::string& folder) const;
  // /tmp/suite-runtime-<uid>, the name of the user's runtime folder in the system temp folder.
  std::string TempRuntimeName() const;
  // That name made first by root (0700), so it is not the user's to use.
  bool TakeTempRuntimeName() const;
  // setpriv, and its arguments to run `program` with `args` as the user.
  std::string Setpriv() const { return m_setpriv; }
  std::vector<std::string> Arguments(const std::string& program, const std::vector<std::string>& args = {}) const;
  // XDG_RUNTIME_DIR, TMPDIR and HOME naming folders that do not exist and cannot be made.
  static std::map<std::string, std::string> NoFolderVariables();

 private:
  uid_t m_uid = 0;
  std::string m_setpriv;
};

}  // namespace testsupport
