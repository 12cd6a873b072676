// Install, recovery from the install record and the client lock, on real files in a
// temporary installation. The updater's own executable is this test program.
#include <gtest/gtest.h>

#include <map>

#include "COpFile.h"
#include "InstallRecord.h"
#include "PathUtil.h"
#include "TestBytes.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

using namespace testsupport;
using namespace testutil;

namespace {

// Puts new content at path by rename, as the install does: while the lock is in force the
// client's name is a second name of the updater, which must never be written through.
void ReplaceWith(const fs::path& path, const std::string& data) {
  // Writes a sibling ".tmp" first and then renames it over the target, so the target's directory
  // entry is swapped rather than its file being opened for writing; fs::rename throws if it fails.
  WriteFile(path.string() + ".tmp", data);
  fs::rename(path.string() + ".tmp", path);
}

// Widens by copying each byte of the narrow path into one wide character, with no UTF-8 decoding,
// giving the std::wstring form that COpFile's methods take.
std::wstring W(const fs::path& path) {
  const std::string text = path.string();
  return std::wstring(text.begin(), text.end());
}

// Each test gets a fresh temporary folder holding inst/orbapp.exe with "real client" and an empty
// inst/update, and an m_op set up for a single client named orbapp.exe.
class InstallTest : public ::testing::Test {
 protected:
  CTempFolder m_dir;
  COpFile m_op;
  // The bytes of this test program, read once per test: the lock puts a copy of the running
  // updater at the client's name, so a locked client's content is compared against these bytes.
  const std::string m_self = ReadFile(std::string(SUITE_TEST_BIN_DIR) + "/install_tests");

  // With m_bTradeOnly true only m_strBinFile is locked; the trade test turns it off to lock a
  // second executable as well.
  void SetUp() override {
    m_op.m_strBinFile = L"orbapp.exe";
    m_op.m_bTradeOnly = true;
    WriteFile(Inst() / "orbapp.exe", "real client");
    fs::create_directories(Inst() / "update");
  }
  fs::path Inst() const { return m_dir / "inst"; }
  std::wstring Dir() const { return W(Inst()); }
  // The record sits in the update folder, which SetUp creates, so the lock can write it there.
  std::wstring Record() const { return W(Inst() / "update/ferrowin.rcd"); }
  bool Exists(const std::string& rel) const { return fs::exists(Inst() / rel); }
  std::string Read(const std::string& rel) const { return ReadFile(Inst() / rel); }
  bool Recover(bool& clientRecorded) {
    return m_op.RecoverByRcd(Record(), m_op.GetClientExePath(Dir()), clientRecorded);
  }
};

TEST_F(InstallTest, LockPutsTheUpdaterAtTheClientsNameAndUndoRestoresIt) {
  // A ".forbid" left beside a client of its own is stale, never taken for the real client.
  WriteFile(Inst() / "orbapp.exe.forbid", "stale older client");
  ASSERT_TRUE(m_op.ForbidClientExe(Dir(), Record()));
  EXPECT_TRUE(Read("orbapp.exe") == m_self);
  // The stale ".forbid" is overwritten with the real client rather than kept, and no ".oldbak" or
  // ".update" is left behind.
  EXPECT_EQ(Read("orbapp.exe.forbid"), "real client");
  EXPECT_TRUE(m_op.IsClientForbidden(Dir()));
  EXPECT_TRUE(fs::exists(Inst() / "update/ferrowin.rcd"));
  // The lock creates the record empty; entries are added only by the install.
  EXPECT_EQ(fs::file_size(Inst() / "update/ferrowin.rcd"), 0u);
  EXPECT_FALSE(Exists("orbapp.exe.oldbak"));
  EXPECT_FALSE(Exists("orbapp.exe.update"));
  // Locking twice changes nothing.
  ASSERT_TRUE(m_op.ForbidClientExe(Dir(), Record()));
  EXPECT_EQ(Read("orbapp.exe.forbid"), "real client");

  // Passing false says no new client was installed, so the ".forbid" file goes back to orbapp.exe.
  ASSERT_TRUE(m_op.EnableClientExe(Dir(), false));
  EXPECT_EQ(Read("orbapp.exe"), "real client");
  EXPECT_FALSE(m_op.IsClientForbidden(Dir()));
  EXPECT_FALSE(Exists("orbapp.exe.forbid"));
  EXPECT_FALSE(Exists("orbapp.exe.update"));
}

TEST_F(InstallTest, UndoKeepsANewClientAndNeverDropsTheOnlyRealOne) {
  struct Case {
    const char* what;
    bool installNewClient;
    bool replacedFlag;
    const char* expected;
  };
  const Case cases[] = {
      {"new client installed", true, true, "new client"},
      {"no new client", false, false, "real client"},
      // The flag says replaced but the updater's copy is still there: the real one returns.
      {"flag without a new client", false, true, "real client"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the real client, so no case depends on what the previous one
    // left.
    ReplaceWith(Inst() / "orbapp.exe", "real client");
    ASSERT_TRUE(m_op.ForbidClientExe(Dir(), Record()));
    if (c.installNewClient) ReplaceWith(Inst() / "orbapp.exe", "new client");
    ASSERT_TRUE(m_op.EnableClientExe(Dir(), c.replacedFlag));
    EXPECT_EQ(Read("orbapp.exe"), c.expected);
    EXPECT_FALSE(Exists("orbapp.exe.forbid"));
  }
  // The clean-ups of a run that starts while the lock is in force put the client back.
  ASSERT_TRUE(m_op.ForbidClientExe(Dir(), Record()));
  // Each of these two clean-ups is run on a lock left in force and must put the real client back
  // by itself.
  m_op.DeleteForbidFiles(Dir());
  EXPECT_EQ(Read("orbapp.exe"), "real client");
  ASSERT_TRUE(m_op.ForbidClientExe(Dir(), Record()));
  m_op.DeleteClientLeftovers(Dir());
  EXPECT_EQ(Read("orbapp.exe"), "real client");
  EXPECT_FALSE(Exists("orbapp.exe.forbid"));
}

TEST_F(InstallTest, TradeClientIsLockedAndPutBackUnlessReplacedToo) {
  // With m_bTradeOnly off, KwTrade\trade.exe is locked beside orbapp.exe; EnableClientExe(true)
  // keeps the new orbapp.exe, while trade.exe, which was never replaced, comes back from its
  // ".forbid".
  m_op.m_bTradeOnly = false;
  m_op.m_strTradeBinFile = L"KwTrade\\trade.exe";
  WriteFile(Inst() / "KwTrade/trade.exe", "real trade");
  ASSERT_TRUE(m_op.ForbidClientExe(Dir(), Record()));
  EXPECT_TRUE(Read("KwTrade/trade.exe") == m_self);
  EXPECT_EQ(Read("KwTrade/trade.exe.forbid"), "real trade");
  ReplaceWith(Inst() / "orbapp.exe", "new client");
  ASSERT_TRUE(m_op.EnableClientExe(Dir(), true));
  EXPECT_EQ(Read("orbapp.exe"), "new client");
  EXPECT_EQ(Read("KwTrade/trade.exe"), "real trade");
  EXPECT_FALSE(m_op.IsClientForbidden(Dir()));
}

// The client's name is the running program itself, so ForbidClientExe reports success without
// locking anything and writes no record at Record().
TEST_F(InstallTest, UpdaterAtTheClientsNameIsNotLocked) {
  const std::wstring self = GetModulePath();
  COpFile op;
  op.m_strBinFile = GetFileNameOfPath(self);
  op.m_bTradeOnly = true;
  EXPECT_TRUE(op.ForbidClientExe(GetDirOfPath(self), Record()));
  EXPECT_FALSE(op.IsClientForbidden(GetDirOfPath(self)));
  EXPECT_FALSE(fs::exists(Inst() / "update/ferrowin.rcd"));
}

// Files staged in update/ready join or replace installed ones. Files absent from ready, like
// keep.txt, stay as they are. A "1|" record line marks a file that existed before and a "0|" line
// a file new to the installation.
TEST_F(InstallTest, InstallMovesStagedFilesInAndRecordsEveryOne) {
  WriteFile(Inst() / "lib/a.dll", "old a");
  WriteFile(Inst() / "keep.txt", "untouched");
  const fs::path ready = Inst() / "update/ready";
  WriteFile(ready / "lib/a.dll", "new a");
  WriteFile(ready / "lib/new/b.dll", "new b");
  WriteFile(ready / "orbapp.exe", "new client");
  WriteFile(ready / "config/channel.ini", "server channel");
  WriteFile(Inst() / "config/channel.ini", "local channel");
  ASSERT_TRUE(m_op.ForbidClientExe(Dir(), Record()));
  ASSERT_TRUE(m_op.UpdateReadyToReal(W(ready), Dir(), Record()));

  EXPECT_EQ(Read("lib/a.dll"), "new a");
  EXPECT_EQ(Read("lib/new/b.dll"), "new b");
  EXPECT_EQ(Read("orbapp.exe"), "new client");
  EXPECT_EQ(Read("keep.txt"), "untouched");
  // The staged config/channel.ini does not overwrite the local one, yet it is still recorded as a
  // "1|" line below.
  EXPECT_EQ(Read("config/channel.ini"), "local channel");
  for (const char* leftover : {"lib/a.dll.oldbak", "orbapp.exe.oldbak", "orbapp.exe.forbid", "orbapp.exe.update"})
    EXPECT_FALSE(Exists(leftover)) << leftover;

  const std::string record = Read("update/ferrowin.rcd");
  const std::string root = Inst().string();
  // Record lines join the root with backslash separators and end in CRLF, whatever separators the
  // root itself uses.
  EXPECT_NE(record.find("1|" + root + "\\lib\\a.dll|\r\n"), std::string::npos) << record;
  EXPECT_NE(record.find("0|" + root + "\\lib\\new\\b.dll|\r\n"), std::string::npos);
  EXPECT_NE(record.find("1|" + root + "\\config\\channel.ini|\r\n"), std::string::npos);
  // The client goes in last, the end marker closes the record.
  const std::string tail = "1|" + root + "\\orbapp.exe|\r\nend|\r\n";
  ASSERT_GE(record.size(), tail.size());
  EXPECT_EQ(record.substr(record.size() - tail.size()), tail);
  EXPECT_TRUE(IsRcdComplete(Record()));
}

// Five 200-character folders with their slashes plus "x.dll" make a relative path of 5*201+5 =
// 1010 characters; the install refuses it and the old file stays.
TEST_F(InstallTest, PathsTheRecordCannotHoldAreNotInstalled) {
  const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f') + "/" +
                           std::string(200, 'g') + "/" + std::string(200, 'h') + "/x.dll";
  WriteFile(Inst() / deep, "old");
  WriteFile(Inst() / "update/ready" / deep, "new");
  EXPECT_FALSE(m_op.UpdateReadyToReal(W(Inst() / "update/ready"), Dir(), Record()));
  EXPECT_EQ(Read(deep), "old");
}

TEST_F(InstallTest, RecoveryFollowsTheRecord) {
  const std::string root = Inst().string();
  struct File {
    const char* rel;
    const char* content;  // nullptr: absent
  };
  struct Case {
    const char* what;
    std::string record;
    std::vector<File> before;
    std::vector<File> after;
  };
  // The 1020 'p's have no line end, so the "1|...victim.dll|" text after them is part of one
  // overlong line; recovery must not act on that entry.
  const std::string longLine = "0|" + std::string(1020, 'p') + "1|" + root + "/victim.dll|\r\n";
  // clang-format off
  const std::vector<Case> cases = {
      {"line written, backup not yet made", "1|" + root + "/a.dll|\r\n", {{"a.dll", "old"}}, {{"a.dll", "old"}}},
      {"backup made, new file not yet in place", "1|" + root + "/a.dll|\r\n",
       {{"a.dll", nullptr}, {"a.dll.oldbak", "old"}}, {{"a.dll", "old"}, {"a.dll.oldbak", nullptr}}},
      {"new file in place", "1|" + root + "/a.dll|\r\n", {{"a.dll", "new"}, {"a.dll.oldbak", "old"}},
       {{"a.dll", "old"}, {"a.dll.oldbak", nullptr}, {"a.dll.newbak", nullptr}}},
      {"new file of the update is removed", "0|" + root + "/b.dll|\r\n", {{"b.dll", "new"}}, {{"b.dll", nullptr}}},
      {"complete record keeps new files", "1|" + root + "/a.dll|\r\n0|" + root + "/b.dll|\r\nend|\r\n",
       {{"a.dll", "new"}, {"a.dll.oldbak", "old"}, {"b.dll", "new"}},
       {{"a.dll", "new"}, {"a.dll.oldbak", nullptr}, {"b.dll", "new"}}},
      {"empty record", "", {{"a.dll", "x"}}, {{"a.dll", "x"}}},
      {"line cut short by the interruption", "1|" + root + "/a.dll|", {{"a.dll", "new"}, {"a.dll.oldbak", "old"}},
       {{"a.dll", "new"}}},
      {"overlong line is skipped whole", longLine, {{"victim.dll", "current"}, {"victim.dll.oldbak", "older"}},
       {{"victim.dll", "current"}, {"victim.dll.oldbak", "older"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes every file any case touches, so each case starts from its own "before" files only.
    for (const char* name : {"a.dll", "a.dll.oldbak", "a.dll.newbak", "b.dll", "victim.dll", "victim.dll.oldbak"})
      fs::remove(Inst() / name);
    // Without "end|" a "1|" entry gets its ".oldbak" back in place and a "0|" entry's file is
    // removed; with "end|" the new files stay and only the backups go. A last line lacking CRLF is
    // not acted on.
    WriteFile(Inst() / "update/ferrowin.rcd", c.record);
    for (const File& f : c.before)
      if (f.content != nullptr) WriteFile(Inst() / f.rel, f.content);
    // Preset to true so that a call which never sets this out value fails the check below; no
    // record here names the client.
    bool clientRecorded = true;
    ASSERT_TRUE(Recover(clientRecorded));
    EXPECT_FALSE(clientRecorded);
    // A nullptr content means the file must be absent; otherwise its content is compared, and
    // "<missing>" is shown when it is absent.
    for (const File& f : c.after) {
      if (f.content == nullptr) EXPECT_FALSE(Exists(f.rel)) << f.rel;
      else EXPECT_EQ(Exists(f.rel) ? Read(f.rel) : "<missing>", f.content) << f.rel;
    }
  }
}

// A record is complete only when it ends exactly with "end|\r\n": text after the marker, an
// upper-case "END", an empty file or a missing file all read as incomplete.
TEST_F(InstallTest, RecordCompletenessIsReadFromItsEnd) {
  const std::pair<std::string, bool> cases[] = {
      {"1|/x|\r\nend|\r\n", true},      {"end|\r\n", true},          {"1|/x|\r\n", false}, {"", false},
      {"1|/x|\r\nend|\r\nmore", false}, {"1|/x|\r\nEND|\r\n", false}};
  for (const auto& [content, complete] : cases) {
    WriteFile(Inst() / "update/ferrowin.rcd", content);
    EXPECT_EQ(IsRcdComplete(Record()), complete) << content;
  }
  EXPECT_FALSE(IsRcdComplete(W(Inst() / "update/missing.rcd")));
}

}  // namespace
