// Application paths and lastuser.ini, each case in a temporary installation run by skin-probe.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "SkinInstallation.h"

namespace {

// The folder lookups that create nothing, both configuration kinds: the installation holds
// nothing but the probe before and after.
TEST(SkinPaths, DefaultFoldersFollowTheApplicationKindAndCreateNothing) {
  // Before any kind is set, the lookups answer the plain config tree; setting kind 1, or any other
  // nonzero kind such as 7, moves folders 1 to 4 and the base configuration under tradeConfig, and
  // kind 0 moves them back. Each step pairs the probe's fields with the result line expected, with
  // APP standing for the installation folder. Kinds 6, 9, 10, 0 and 11 answer empty here, and so
  // does storage with an empty file name even when asked to create.
  CSkinInstallation install;
  // Edges the steps pin: baseConfig with no file name ends in a slash, while resource with both
  // parts empty is APP with no slash. A base file that does not exist answers empty. appDir
  // answers empty until setAppDir stores a value, and qrc is 0 because res/kwapp.rcc is absent.
  ExpectSteps(install, {
                           {{"defaultFolder", "2"}, "APP/config/Template/free"},
                           {{"appType", "1"}, "ok"},
                           {{"defaultFolder", "1"}, "APP/tradeConfig"},
                           {{"defaultFolder", "2"}, "APP/tradeConfig/Template/free"},
                           {{"defaultFolder", "3"}, "APP/tradeConfig/Template/level2"},
                           {{"defaultFolder", "4"}, "APP/tradeConfig/trade"},
                           {{"baseConfig", "", ""}, "APP/tradeConfig/"},
                           {{"appType", "7"}, "ok"},  // any kind but 0 is the trade kind
                           {{"defaultFolder", "1"}, "APP/tradeConfig"},
                           {{"appType", "0"}, "ok"},
                           {{"defaultFolder", "1"}, "APP/config"},
                           {{"defaultFolder", "3"}, "APP/config/Template/level2"},
                           {{"defaultFolder", "5"}, "APP/data"},
                           {{"defaultFolder", "7"}, "APP/res"},
                           {{"defaultFolder", "8"}, "APP/logs"},
                           {{"defaultFolder", "6"}, ""},
                           {{"defaultFolder", "9"}, ""},
                           {{"defaultFolder", "10"}, ""},
                           {{"defaultFolder", "0"}, ""},
                           {{"defaultFolder", "11"}, ""},
                           {{"baseConfig", "", ""}, "APP/config/"},
                           {{"baseConfig", "", "missing.xml"}, ""},
                           {{"storage", "1", "", "", "1"}, ""},  // an empty file name, both modes
                           {{"storage", "1", "", "", "0"}, ""},
                           {{"resource", "", "x"}, "APP/x"},
                           {{"resource", "res/QMod", "a.png"}, "APP/res/QMod/a.png"},
                           {{"resource", "", ""}, "APP"},
                           {{"resourceRoot"}, "APP/res"},
                           {{"qrc"}, "0"},
                           {{"libsPath"}, "APP"},
                           {{"appDir"}, ""},
                           {{"setAppDir", "/elsewhere"}, "ok"},
                           {{"appDir"}, "/elsewhere"},
                           {{"defaultFolder", "1"}, "APP/config"},  // the stored text builds no path
                       });
  // The probe is the only entry, so none of these lookups made a folder, not even config or logs,
  // and the creating storage calls with an empty name made nothing either.
  EXPECT_EQ(QDir(install.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"skin-probe"});
}

// Storage with mode 0 answers a path only for a file that exists; mode 1 answers the path and
// makes its folders. Kind 9 resolves to the guest user's folder, kinds 6 and 12 stay empty even in
// mode 1, and baseConfig finds present.xml only directly in config, not in sub. The path getters
// create their folders, and kind 3 under the trade kind builds tradeConfig/Template/level2.
TEST(SkinPaths, CreatingLookupsMakeTheirFoldersAndStoragePathsFollowTheMode) {
  CSkinInstallation install;
  // The fixture exists before the probe starts, so the present.xml lookups have a real file to
  // find in both modes.
  install.write("config/present.xml", "<x/>");
  ExpectSteps(install, {
                           {{"storage", "1", "", "absent.xml", "0"}, ""},
                           {{"storage", "1", "", "absent.xml", "1"}, "APP/config/absent.xml"},
                           {{"storage", "1", "", "present.xml", "0"}, "APP/config/present.xml"},
                           {{"storage", "1", "", "present.xml", "1"}, "APP/config/present.xml"},
                           {{"storage", "1", "sub", "absent.xml", "1"}, "APP/config/sub/absent.xml"},
                           {{"storage", "1", "other", "absent.xml", "0"}, ""},
                           {{"storage", "6", "", "x", "1"}, ""},
                           {{"storage", "12", "", "x", "1"}, ""},
                           {{"storage", "9", "", "x", "1"}, "APP/config/guest/x"},
                           {{"storage", "10", "", "x", "0"}, ""},
                           {{"baseConfig", "", "present.xml"}, "APP/config/present.xml"},
                           {{"baseConfig", "sub", "present.xml"}, ""},
                           {{"configPath"}, "APP/config"},
                           {{"dataPath"}, "APP/data"},
                           {{"logsPath"}, "APP/logs"},
                           {{"crashPath"}, "APP/crash"},
                           {{"appType", "1"}, "ok"},
                           {{"storage", "3", "", "t.xml", "1"}, "APP/tradeConfig/Template/level2/t.xml"},
                       });
  // These are the folders the steps made: sub from the mode 1 storage call, guest from kind 9,
  // crash, data and logs from their getters, and the level2 template from kind 3 after the switch
  // to the trade kind.
  for (const char* folder : {"config/sub", "config/guest", "crash", "data", "logs", "tradeConfig/Template/level2"})
    EXPECT_TRUE(QFileInfo(install.pathOf(folder)).isDir()) << folder;
  // Mode 1 makes folders but never the file itself, and the mode 0 call for "other" made no
  // folder.
  for (const char* absent : {"config/absent.xml", "config/other", "config/sub/absent.xml", "config/guest/x"})
    EXPECT_FALSE(install.exists(absent)) << absent;
}

// As on Windows, a folder that exists with another case is the folder meant; no second one is made.
TEST(SkinPaths, AFolderExistingInAnotherCaseIsUsed) {
  // The fixtures create Logs and Config with capital letters, so on a case-sensitive file system
  // the lookups must match them rather than making lowercase twins.
  CSkinInstallation install;
  install.write("Logs/client.log", "");
  install.write("Config/Palette.XML", "<x/>");
  // palette.xml finds Palette.XML with mode 0, so file names are also matched without regard to
  // case, and the guest folder is made inside the existing Config.
  ExpectSteps(install, {
                           {{"logsPath"}, "APP/Logs"},
                           {{"defaultFolder", "8"}, "APP/Logs"},
                           {{"configPath"}, "APP/Config"},
                           {{"storage", "1", "", "palette.xml", "0"}, "APP/Config/Palette.XML"},
                           {{"storage", "9", "", "x", "1"}, "APP/Config/guest/x"},
                       });
  // A lowercase entry here would mean a second folder was made beside the one that already
  // existed.
  EXPECT_FALSE(QDir(install.path()).entryList().contains("logs"));
  EXPECT_FALSE(QDir(install.path()).entryList().contains("config"));
}

// The bundle decides qrc mode. Resource paths then start with ":/", a trailing slash on the folder
// gives the same path as none, and an empty file name leaves no slash at the end. With both parts
// empty the answer is ":/", where disk mode answers APP with no slash.
TEST(SkinPaths, QrcModeIsTheBundlesPresenceAtTheFirstCall) {
  CSkinInstallation install;
  install.write("res/kwapp.rcc", "");
  ExpectSteps(install, {
                           {{"qrc"}, "1"},
                           {{"resource", "res/QMod/", "a.png"}, ":/res/QMod/a.png"},
                           {{"resource", "res/QMod", "a.png"}, ":/res/QMod/a.png"},
                           {{"resource", "res/QMod", ""}, ":/res/QMod"},
                           {{"resource", "", "x"}, ":/x"},
                           {{"resource", "", ""}, ":/"},
                           {{"resourceRoot"}, ":/"},
                       });
  // Without the bundle at the start, one added later is not noticed.
  QFile::remove(install.pathOf("res/kwapp.rcc"));
  // This is a second probe run, so it starts with fresh state and finds no bundle. The bundle
  // written during the run still leaves qrc at 0, because the first answer is kept and resources
  // then come from disk.
  ExpectSteps(install, {
                           {{"qrc"}, "0"},
                           {{"write", "res/kwapp.rcc", ""}, "ok"},
                           {{"qrc"}, "0"},
                           {{"resource", "res/QMod", "a.png"}, "APP/res/QMod/a.png"},
                       });
}

// With no lastuser.ini the name is guest, roleRight is 0 and userRight is -1. userRightPath is 3
// for right 1 and 2 for rights 0 and -1. Setting an empty name leaves guest in place, and userFile
// resolves inside config/guest.
TEST(SkinLastUser, GuestDefaultsAndRightsRoundTrip) {
  CSkinInstallation install;
  ExpectSteps(install, {
                           {{"userName"}, "guest"},
                           {{"roleRight"}, "0"},
                           {{"userRight"}, "-1"},
                           {{"userRightPath"}, "2"},
                           {{"userFile", "a.txt"}, "APP/config/guest/a.txt"},
                           {{"setUserRight", "1"}, "ok"},
                           {{"userRight"}, "1"},
                           {{"userRightPath"}, "3"},
                           {{"setUserRight", "0"}, "ok"},
                           {{"userRight"}, "0"},
                           {{"userRightPath"}, "2"},
                           {{"setUserRight", "-1"}, "ok"},
                           {{"userRight"}, "-1"},
                           {{"userRightPath"}, "2"},
                           {{"setRoleRight", "-1"}, "ok"},
                           {{"roleRight"}, "-1"},
                           {{"setRoleRight", "0"}, "ok"},
                           {{"roleRight"}, "0"},
                           {{"userName"}, "guest"},  // rights alone store no name
                           {{"setUserName", ""}, "ok"},
                           {{"userName"}, "guest"},
                       });
  // The userFile lookup made the guest folder.
  EXPECT_TRUE(QFileInfo(install.pathOf("config/guest")).isDir());
  // The setters wrote the file: the values sit in a [config] section, and roleRight holds the last
  // value set, 0.
  const QString ini = QString::fromUtf8(install.read("config/lastuser.ini"));
  EXPECT_TRUE(ini.contains("[config]")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("name=guest")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("roleRight=0")) << ini.toStdString();
}

// The name is kept as given: userName answers it unchanged, and the user folder carries the same
// characters.
TEST(SkinLastUser, AChineseNameIsStoredAsUtf8AndNamesItsFolder) {
  CSkinInstallation install;
  ExpectSteps(install, {
                           {{"setUserName", "张三"}, "ok"},
                           {{"userName"}, "张三"},
                           {{"userFile", "a.txt"}, "APP/config/张三/a.txt"},
                       });
  // The file holds the name's raw UTF-8 bytes, not an escaped form.
  EXPECT_TRUE(install.read("config/lastuser.ini").contains(QString("name=张三").toUtf8()));
  EXPECT_TRUE(QFileInfo(install.pathOf("config/张三")).isDir());
}

// Files of older versions hold non-ASCII text as escapes; they still read.
TEST(SkinLastUser, EscapedValuesOfOlderFilesReadAndNonNumbersAreZero) {
  CSkinInstallation install;
  // An escaped name and two rights that are not numbers. "x7" reads as 0 rather than 7, and
  // userRight reads 0 rather than the guest default of -1, so a value that is present but
  // unparsable counts as 0 and its right path is 2.
  install.write("config/lastuser.ini", "[config]\nname=\\x5f20\\x4e09\nroleRight=x7\nuserRight=abc\n");
  ExpectSteps(install, {
                           {{"userName"}, "张三"},
                           {{"roleRight"}, "0"},
                           {{"userRight"}, "0"},
                           {{"userRightPath"}, "2"},
                       });
}

// The name comes from the log-on: as a folder it stays one plain child of CFG, while the file
// keeps it as given.
TEST(SkinLastUser, NamesThatWouldLeaveTheConfigurationFolderStayInsideIt) {
  // Each case pairs a name with the single folder it must become under config.
  struct Case {
    QString name;
    QString folder;
  };
  // Separators, ".", "..", tab, the characters ":*?", and a trailing dot or space are
  // percent-encoded. "%" itself becomes %25, so an encoded folder cannot collide with a name that
  // already looks encoded. Chinese text, inner spaces and dots, and a leading dot as in ".hidden"
  // are kept unchanged.
  const std::vector<Case> cases = {
      {"../x", "..%2Fx"},   {"a/b", "a%2Fb"},         {"..\\y", "..%5Cy"},    {"..", "%2E%2E"},
      {".", "%2E"},         {"a:b*?", "a%3Ab%2A%3F"}, {"tab\tx", "tab%09x"},  {"100%", "100%25"},
      {"li. ", "li%2E%20"}, {"王 五.二", "王 五.二"}, {".hidden", ".hidden"},
  };
  for (const Case& c : cases) {
    // A fresh installation per case, so each case sees only the folder its own name made.
    CSkinInstallation install;
    ExpectSteps(install, {
                             {{"setUserName", c.name}, "ok"},
                             {{"userName"}, c.name},
                             {{"userFile", "f.txt"}, "APP/config/" + c.folder + "/f.txt"},
                             {{"storage", "9", "", "g.txt", "1"}, "APP/config/" + c.folder + "/g.txt"},
                         });
    // Hidden is needed so that ".hidden" is listed on systems where a leading dot hides an entry.
    const QStringList made = QDir(install.pathOf("config")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(made, QStringList{c.folder}) << c.name.toStdString();
    // The installation root still holds only config and the probe, so no name created anything
    // outside config.
    EXPECT_EQ(QDir(install.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"config", "skin-probe"}))
        << c.name.toStdString();
  }
}

// A configuration folder the user cannot write: nothing can be made inside it, so the lookups
// that need a new folder or file answer empty, and the failed write is reported.
TEST(SkinLastUser, AReadOnlyConfigurationFolderGivesEmptyResults) {
  // Once config has no write bit, setUserName still answers ok, but the name reads back as guest
  // because lastuser.ini cannot be written. userFile and both creating storage calls answer empty,
  // the existing present.xml is still found in mode 0, and stderr names the ini file.
  CSkinInstallation install;
  install.write("config/present.xml", "<x/>");
  // This leaves config with read and search rights for the owner and for others, and no write
  // right for anyone.
  QFile::setPermissions(install.pathOf("config"), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
  // This adds read and search rights for others to the installation root and keeps its other
  // permission bits.
  QFile::setPermissions(install.path(),
                        QFile::permissions(install.path()) | QFileDevice::ReadOther | QFileDevice::ExeOther);
  CSkinInstallation::Script script = {{"setUserName", "bob"},
                                      {"userName"},
                                      {"userFile", "a.txt"},
                                      {"storage", "9", "", "x", "1"},
                                      {"storage", "1", "sub", "x", "1"},
                                      {"storage", "1", "", "present.xml", "0"}};
  const ProbeRun run = install.run(script, {}, true);
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  // One result line per script line, in order: ok, guest, three empty answers, then the path of
  // the existing file.
  EXPECT_EQ(run.results, (QStringList{"ok", "guest", "", "", "", "APP/config/present.xml"}));
  EXPECT_TRUE(run.errors.contains("APP/config/lastuser.ini")) << run.errors.toStdString();
  // config still holds only the fixture; the failed lookups left no folder or file behind.
  EXPECT_EQ(QDir(install.pathOf("config")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"present.xml"});
}

}  // namespace
