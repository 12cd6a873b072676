// The updater's mutex names and command-line switches.
#include <gtest/gtest.h>

#include "CMutexHelper.h"
#include "UpdaterCommandLine.h"

namespace {

// Expected names are lowercased and trimmed, with ':', '\\' and '/' each turned into '.'. For
// example, "  D:/Apps:X \t" becomes "d..apps.x". Inner blanks stay.
TEST(FerrowinNames, MutexNamesFollowTheInstallationFolder) {
  struct Case {
    const wchar_t* dir;
    const wchar_t* instance;
    const wchar_t* updating;
  };
  const Case cases[] = {
      {L"D:\\Apps\\Client", L"d..apps.client~update~", L"d..apps.client~ferrowin.exe~"},
      {L"  D:/Apps:X \t", L"d..apps.x~update~", L"d..apps.x~ferrowin.exe~"},
      {L"/tmp/Inst Folder", L".tmp.inst folder~update~", L".tmp.inst folder~ferrowin.exe~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildUpdaterInstanceMutexNameForDir(c.dir), c.instance);
    EXPECT_EQ(BuildUpdatingMutexNameForDir(c.dir), c.updating);
  }
}

TEST(FerrowinNames, ClientSwitchesAreTakenUpToTheirSemicolon) {
  struct Case {
    const wchar_t* line;
    bool hasPid;
    int pid;
    bool hasExe;
    const wchar_t* exe;
    bool refused;
  };
  // A value counts only when its ';' follows it. Pid 0 and -1 are accepted as values. An exe name
  // that carries a path sets hasExeName and exeNameRefused but leaves exeName empty.
  const Case cases[] = {
      {L"/parentpid:1234;/parentexename:orbapp.exe;", true, 1234, true, L"orbapp.exe", false},
      {L"/parentpid:1234", false, 0, false, L"", false},  // no ";": shown mode
      {L"/parentpid:0;/parentexename:orbapp.exe;", true, 0, true, L"orbapp.exe", false},
      {L"/parentpid:-1;", true, -1, false, L"", false},
      {L"/parentpid:77;", true, 77, false, L"", false},
      {L"/parentpid:77;/parentexename:..\\evil\\orbapp.exe;", true, 77, true, L"", true},
      {L"/parentpid:77;/parentexename:/usr/bin/orbapp;", true, 77, true, L"", true},
      {L"/ParentPid:77;", false, 0, false, L"", false},  // switches are case-sensitive
  };
  for (const Case& c : cases) {
    // Widens by plain element copy, which is enough for these ASCII lines.
    SCOPED_TRACE(testing::Message() << std::string(c.line, c.line + wcslen(c.line)));
    ClientSwitches s = ParseClientSwitches(c.line);
    EXPECT_EQ(s.hasPid, c.hasPid);
    EXPECT_EQ(s.pid, c.pid);
    EXPECT_EQ(s.hasExeName, c.hasExe);
    EXPECT_EQ(s.exeName, c.exe);
    EXPECT_EQ(s.exeNameRefused, c.refused);
  }
}

TEST(FerrowinNames, ReplaceTakesTheRestOfTheLineWithoutQuotes) {
  struct Case {
    const wchar_t* line;
    bool found;
    const wchar_t* target;
    bool autoMode;
  };
  // The target is everything after the switch, with quotes removed, so a trailing " /auto" stays
  // part of it. "/replace:" sets auto mode and "/replace2:" clears it.
  const Case cases[] = {
      {L"/replace:\"C:\\Program Files\\Client\\ferrowin.exe\"", true, L"C:\\Program Files\\Client\\ferrowin.exe", true},
      {L"/replace2:D:\\c\\ferrowin.exe", true, L"D:\\c\\ferrowin.exe", false},
      {L"/replace2:a /replace:b", true, L"b", true},  // "/replace:" wins
      {L"/replace:D:\\c\\ferrowin.exe /auto", true, L"D:\\c\\ferrowin.exe /auto", true},
      {L"/auto", false, L"", true},
  };
  for (const Case& c : cases) {
    std::wstring target;
    // Starting at true lets the "/replace2:" case show that the parser clears the flag.
    bool autoMode = true;
    EXPECT_EQ(ParseReplaceSwitch(c.line, target, autoMode), c.found);
    // When no switch is found, the outputs are not checked.
    if (!c.found) continue;
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(autoMode, c.autoMode);
  }
}

}  // namespace
