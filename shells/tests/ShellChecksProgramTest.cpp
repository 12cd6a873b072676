// The installation checks of the real programs in temporary installations: which ones start,
// which hand over to the (recording) updater, which tell the user that the updater is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ShellTestSupport.h"
#include "testsupport/WaitUntil.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// kStarts means the shell reaches its frame and the test must close it; kHandsOver means the shell
// ends by itself after starting the updater.
enum Outcome { kStarts, kHandsOver };

// One installation variant: the program to start, a change made to the fresh installation before
// the run, and what the run must show.
struct CheckCase {
  const char* name;
  const char* program;
  std::function<void(const CShellInstallation&)> prepare;
  Outcome outcome;
  const char* line;       // the failed check's line; "" for none
  const char* boxAnswer;  // the repair question's answer; "" when none is asked
};

// Returns "frame" or "none" rather than a bool, so that a failed comparison prints which one was
// reached.
std::string Starts(const std::vector<std::string>& road) {
  return Contains(road, "App::InitInstance Successed") ? "frame" : "none";
}

// The recorder's starts: the argument each was given.
std::vector<std::string> UpdaterArguments(const CShellInstallation& installation) {
  std::vector<std::string> arguments;
  // Only starts of ferrowin.exe with exactly one argument after the program name count; any other
  // recorded start is passed over.
  for (const Json::Value& start : installation.Calls("start"))
    if (start["library"] == "ferrowin.exe" && start["args"]["argv"].size() == 2)
      arguments.push_back(start["args"]["argv"][1].asString());
  return arguments;
}

// The cases show that only the exact lower-case "international" lets orbapp start without
// dealhost.exe; "International" hands over.
void SetAppVersion(const CShellInstallation& installation, const std::string& version) {
  installation.PutFile("config/appversion.xml",
                       "<?xml version=\"1.0\"?>\n<app_version version=\"" + version + "\"/>\n");
}

// The three lines before the given one are always written, so an empty line leaves LIVEUPDATE_ID
// out of the file while the section stays.
void SetLiveUpdateId(const CShellInstallation& installation, const std::string& line) {
  installation.PutFile("config/liveupdatecfg.ini",
                       "[LIVEUPDATE_CFG]\r\nBIN_FILE=orbapp.exe\r\nTRADE_BIN_FILE=dealhost.exe\r\n" + line);
}

// dealhost.exe gone, and gone from the list too (else the client-file check would ask).
void RemoveDealHost(const CShellInstallation& installation) {
  installation.Remove("dealhost.exe");
  installation.PutFile("orb7_filelist.lst", "orbapp.exe\r\nferrowin.exe\r\n");
}

void ListMissingFile(const CShellInstallation& installation) {
  // The three program files stay listed, and res\gone.bmp, which the installation lacks, makes the
  // client-file check fail.
  installation.PutFile("orb7_filelist.lst", "orbapp.exe\r\ndealhost.exe\r\nferrowin.exe\r\nres\\gone.bmp\r\n");
}

TEST(ShellChecks, EachInstallationStartsOrHandsOverToTheUpdaterBesideIt) {
  // clang-format off
  const std::vector<CheckCase> cases = {
      {"international, no dealhost.exe", "orbapp.exe",
       [](auto& i) { SetAppVersion(i, "international"); RemoveDealHost(i); }, kStarts, "", ""},
      {"International, no dealhost.exe", "orbapp.exe",
       [](auto& i) { SetAppVersion(i, "International"); RemoveDealHost(i); }, kHandsOver,
       "dealhost.exe isn't exist, run ferrowin to update ", ""},
      {"no appversion.xml, no dealhost.exe", "orbapp.exe", RemoveDealHost, kStarts, "", ""},
      {"no Update.ini", "orbapp.exe", [](auto& i) { i.Remove("Update.ini"); }, kHandsOver,
       "Update.ini isn't exist, run ferrowin to update ", ""},
      {"LIVEUPDATE_ID 0", "orbapp.exe", [](auto& i) { SetLiveUpdateId(i, "LIVEUPDATE_ID=0\r\n"); }, kHandsOver,
       "LIVEUPDATE_ID == 0, run ferrowin to update ", ""},
      {"LIVEUPDATE_ID absent", "orbapp.exe", [](auto& i) { SetLiveUpdateId(i, ""); }, kStarts, "", ""},
      {"LIVEUPDATE_ID -3", "dealhost.exe", [](auto& i) { SetLiveUpdateId(i, "LIVEUPDATE_ID=-3\r\n"); }, kStarts, "", ""},
      {"no liveupdatecfg.ini", "orbapp.exe", [](auto& i) { i.Remove("config/liveupdatecfg.ini"); }, kStarts, "", ""},
      {"listed file missing, OK", "orbapp.exe", ListMissingFile, kHandsOver,
       "CheckFileMD5Legal return false, click update,del Update.ini. ", "IDOK"},
      {"listed file missing, Cancel", "orbapp.exe", ListMissingFile, kStarts, "", "IDCANCEL"},
      {"listed file missing, dealhost", "dealhost.exe", ListMissingFile, kHandsOver,
       "Update.ini isn't exist, run ferrowin to update ", ""},
      {"a Data\\ file gone", "orbapp.exe",
       [](auto& i) { i.PutFile("orb7_filelist.lst", "orbapp.exe\r\nData\\quotes.db\r\nferrowin.exe\r\n"); }, kStarts,
       "", ""},
  };
  // clang-format on
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    CShellInstallation installation(c.program);
    c.prepare(installation);
    // The script answers the repair question, one answer per line, and is written only for cases
    // that expect the box.
    if (*c.boxAnswer) installation.Write("script", std::string(c.boxAnswer) + "\n");
    const bool starts = c.outcome == kStarts;
    CShellRun run(installation, starts);
    // Only a starting shell loads the probe; it is closed by a posted message, after which its
    // exit code must be 0, as for a handed-over run.
    if (starts) {
      ASSERT_TRUE(run.WaitForProbe());
      ASSERT_EQ(run.CloseWithWinPost(), 0);
    }
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> road = Texts(installation.Log(), "COrbAppApp");
    EXPECT_EQ(Starts(road), starts ? "frame" : "none");
    if (*c.line) {
      EXPECT_TRUE(Contains(road, c.line));
    }
    // The updater runs once either way: instead of the client, or beside it.
    std::string program = c.program;
    // The updater may be recorded only after the shell has gone, so its start is waited for before
    // the count is checked.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !UpdaterArguments(installation).empty(); }));
    std::vector<std::string> arguments = UpdaterArguments(installation);
    ASSERT_EQ(arguments.size(), 1u);
    // For example, pid 4242 and orbapp.exe give "/parentpid:4242;/parentexename:orbapp.exe;".
    EXPECT_EQ(arguments[0], "/parentpid:" + std::to_string(run.Pid()) + ";/parentexename:" + program + ";");
    std::vector<Json::Value> boxes = installation.Transcript();
    if (*c.boxAnswer) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0]["text"].asString(), "客户端关键文件损坏，是否修复？");
      EXPECT_EQ(boxes[0]["caption"].asString(), "提示");
      EXPECT_EQ(boxes[0]["type"].asInt(), 0x40021);  // OK and Cancel, question, topmost
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    // The case name decides: "listed file missing, OK" and "listed file missing, dealhost" (empty
    // answer) count as repaired, and the Cancel case does not.
    bool repaired = std::string(c.name).rfind("listed file missing", 0) == 0 && std::string(c.boxAnswer) != "IDCANCEL";
    if (repaired) {
      EXPECT_FALSE(fs::exists(installation.Path("Update.ini")));
    }
    // The Cancel case lands here and not above: the shell goes on to its frame, and Update.ini
    // must remain.
    if (starts) {
      EXPECT_TRUE(fs::exists(installation.Path("Update.ini")));
    }
  }
}

TEST(ShellChecks, WithoutTheUpdaterTheUserIsSentToReinstallAndTheShellEndsAtOnce) {
  for (const char* program : {"orbapp.exe", "dealhost.exe"}) {
    SCOPED_TRACE(program);
    CShellInstallation installation(program);
    // With the updater gone, the script's IDOK answers the one dialog the shell shows before it
    // ends.
    installation.Remove("ferrowin.exe");
    installation.Write("script", "IDOK\n");
    CShellRun run(installation, false);
    EXPECT_EQ(run.Wait(), 0);
    // A zero signal means the shell ended normally and was not killed by a signal.
    EXPECT_EQ(run.Signal(), 0);
    std::vector<Json::Value> boxes = installation.Transcript();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["dialog"].asInt(), 133);
    EXPECT_EQ(boxes[0]["title"].asString(), "提示");
    std::vector<std::string> road = Texts(installation.Log(), "COrbAppApp");
    // Only orbapp.exe logs the missing-updater line; dealhost.exe shows the same dialog without
    // it.
    EXPECT_EQ(Contains(road, "ferrowin.exe isn't exist, run ferrowin to update "),
              std::string(program) == "orbapp.exe");
    EXPECT_FALSE(Contains(road, "CWinApp::InitInstance"));
    EXPECT_FALSE(Contains(road, "COrbAppApp::ExitInstance begin"));  // no exit sequence on this path
    EXPECT_FALSE(Contains(road, "~COrbAppApp"));
    // With no updater to start, no call to create one may be recorded.
    EXPECT_TRUE(installation.Calls("CTradeManager::CreatUpdateExe").empty());
  }
}

}  // namespace
