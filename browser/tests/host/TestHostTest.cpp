// The test host end to end: in a temporary installation laid out from build/bin, it loads
// the loader, starts the engine, shows a testbed page, runs a script and closes; what it heard
// is checked, and its screenshot kept in build/tests/browser-output/.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "testsupport/HostProgram.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/BrowserCoreFolder.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/SampleInstallation.h"
#include "testsupport/TempFolder.h"

namespace {

// Reads the file at `path` line by line, without the line ends. A file that cannot be opened gives
// an empty list, so the checks that use it fail rather than throw.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True when any line contains `part` anywhere. A part such as "{\"message\":22279," pins the
// message number, because its opening brace and trailing comma keep it from matching inside a
// longer number or another field.
bool Heard(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(TestHost, ShowsATestbedPageHearsItsTitleAndAClickAndEndsAfterTheLastBrowser) {
  testbed::CTestbedProcess server(std::string(SUITE_SOURCE_DIR) + "/testbed/data");
  ASSERT_TRUE(server.Start());
  const testsupport::CTempFolder installation("browser-host");
  const std::string folder = installation.Native();
  ASSERT_TRUE(testsupport::LayOutProgramFolder(folder, testsupport::TestProgram("browser-testhost"),
                                               testsupport::BrowserCoreFolder()));
  // A private folder for the user's settings, and a machine number that chooses the new core.
  std::filesystem::create_directories(folder + "/user");
  // Replaces the folder's permissions with owner read, write and search only, so the user's
  // settings folder is private to the test's user.
  std::filesystem::permissions(folder + "/user", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(folder + "/config");
  std::ofstream(folder + "/config/NewCefLocalConfig.ini") << "[CefSettings]\r\nSwitchRatio=1\r\n";
  const std::string output = std::string(SUITE_TEST_BIN_DIR) + "/browser-output/testhost";
  // The host appends to messages.jsonl, so the output of an earlier run is removed first; the file
  // then holds only this run's lines.
  std::filesystem::remove_all(output);
  {
    // The stream is closed at the end of this block, so the script is complete on disk before the
    // host reads it.
    std::ofstream script(folder + "/script.txt");
    // The click is fired, then 300 ms pass (three 100 ms steps of the host), then the page is
    // shot. The next load waits for its own loading-done message, and "close" ends the browser.
    script << "script press click\nwait 300\nshot page\nload " << server.Url("/web/title.html") << "\nclose\n";
  }
  testsupport::RunResult run = testsupport::RunProgram(
      folder + "/browser-testhost", {server.Url("/web/window.html"), output, folder + "/script.txt"},
      testsupport::HostOptions(
          {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_QUICK_BACKEND", "software"}, {"MISCKIT_USER_DIR", folder + "/user"}},
          folder));
  // Exit code 0 means the host neither gave up after its step limit nor failed to create the
  // browser window.
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("InitializeBrowserEngine=1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("LoadURL=1"), std::string::npos);

  const std::vector<std::string> heard = Lines(output + "/messages.jsonl");
  EXPECT_TRUE(Heard(heard, "{\"message\":22279,")) << run.output;                              // 0x5707 created
  // The first page's title, text carried by the title message.
  EXPECT_TRUE(Heard(heard, "\"message\":22280,\"wParam\":1,\"text\":\"浏览器窗口 Window\""));  // 0x5708 title
  EXPECT_TRUE(Heard(heard, "\"message\":22273,\"wParam\":1,\"text\":\"按钮 clicked\""));       // 0x5701 click
  // The second title only appears after the script's "load" of title.html has run, so it shows
  // that the script got past the shot.
  EXPECT_TRUE(Heard(heard, "\"message\":22280,\"wParam\":1,\"text\":\"新标题 Changed title\""));
  ASSERT_FALSE(heard.empty());
  // The engine's ready-to-exit message must be the very last line heard; the host ends only after
  // the window is gone and this message has come.
  EXPECT_EQ(heard.back(), "{\"message\":1329,\"wParam\":0,\"lParam\":0}");  // WM_OP_READY_EXIT, last

  QImage shot(QString::fromStdString(output + "/page.png"));
  ASSERT_FALSE(shot.isNull());
  // The same middle-pixel test the host uses to decide that the page has been painted, so a blank
  // grab fails here.
  const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
  EXPECT_TRUE(middle != QColor(Qt::white) && middle != QColor(Qt::black));
}

// The table export page is part of the installation: the build lays its two scripts beside the
// core, each with a UTF-8 byte-order mark; every version of the sample installation holds them
// and lists them among its client files; and an export run from the sample installation's
// folder writes the CSV into the user's Documents folder, its formula cell shown as text.
TEST(TestHost, TheExportPageIsInstalledAndAnExportRunFromTheSampleInstallationWritesTheCsv) {
  namespace fs = std::filesystem;
  const std::string bom = "\xEF\xBB\xBF";
  const fs::path built = fs::path(SUITE_BIN_DIR) / "NewCefEngine" / "html" / "LocalJS";
  const std::string jquery = testsupport::ReadFile(built / "jquery.min.js");
  // Each built script must equal its source with exactly the mark prefixed, no more and no less.
  EXPECT_EQ(jquery, bom + testsupport::ReadFile("/usr/share/javascript/jquery/jquery.min.js"));
  const std::string table2csv = testsupport::ReadFile(built / "table2csv.min.js");
  EXPECT_EQ(table2csv,
            bom + testsupport::ReadFile(std::string(SUITE_SOURCE_DIR) + "/browser/core/html/LocalJS/table2csv.min.js"));

  const testsupport::CSampleLayout& layout = testsupport::CSampleLayout::Get(testsupport::SampleClients::kShells);
  ASSERT_TRUE(layout.Ready());
  // Versions 1 to 3 of the sample layout must each hold byte-identical copies of both scripts and
  // list both, by their backslash paths, as whole lines of the file list.
  for (int version = 1; version <= 3; ++version) {
    const fs::path folder = layout.Version(version);
    EXPECT_EQ(testsupport::ReadFile(folder / "NewCefEngine/html/LocalJS/jquery.min.js"), jquery) << version;
    EXPECT_EQ(testsupport::ReadFile(folder / "NewCefEngine/html/LocalJS/table2csv.min.js"), table2csv) << version;
    const std::vector<std::string> listed = Lines((folder / "orb7_filelist.lst").string());
    for (const char* file :
         {"NewCefEngine\\html\\LocalJS\\jquery.min.js", "NewCefEngine\\html\\LocalJS\\table2csv.min.js"})
      EXPECT_NE(std::find(listed.begin(), listed.end(), file), listed.end()) << version << " " << file;
  }

  testbed::CTestbedProcess server(std::string(SUITE_SOURCE_DIR) + "/testbed/data");
  ASSERT_TRUE(server.Start());
  testsupport::CTempFolder work("browser-export-install");
  const fs::path install = work / "install";
  testsupport::CopySampleVersion(3, install, server.Url("/packs"), testsupport::SampleClients::kShells);
  fs::copy_file(std::string(SUITE_TEST_BIN_DIR) + "/browser-testhost", install / "browser-testhost");
  work.Write("install/config/NewCefLocalConfig.ini", "[CefSettings]\r\nSwitchRatio=1\r\n");
  work.Write("home/.keep", "");
  fs::create_directories(work / "user");
  fs::permissions(work / "user", fs::perms::owner_all);
  // The answer file holds the single line IDOK; its path goes to the child as
  // PLATFORM_FILEDIALOG_SCRIPT.
  work.Write("answers.txt", "IDOK\n");
  const std::string page =
      QUrl::fromLocalFile(QString::fromStdString((install / "NewCefEngine/html/LocalJS/ExportExcel.html").string()))
          .toString()
          .toStdString();
  // "await 22281" holds the script until that message has been heard since the script began. The
  // page is then loaded from the installation's own file, and "await 22282" holds the script until
  // the export result arrives.
  work.Write("script.txt", "script exportTable report.xls\nawait 22281\nload " + page + "\nawait 22282\nclose\n");
  testsupport::ChildOptions options;
  // The host runs from the sample installation's folder, with HOME pointing at work/home, which is
  // where the CSV is looked for.
  options.workingFolder = install.string();
  options.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                         {"QT_QUICK_BACKEND", "software"},
                         {"HOME", work.Native("home")},
                         {"MISCKIT_USER_DIR", work.Native("user")},
                         {"PLATFORM_FILEDIALOG_SCRIPT", work.Native("answers.txt")}};
  const testsupport::RunResult run = testsupport::RunProgram(
      (install / "browser-testhost").string(),
      {server.Url("/web/window.html"), work.Native("output"), work.Native("script.txt")}, options);
  EXPECT_EQ(run.code, 0) << run.output;
  const std::vector<std::string> heard = Lines(work.Native("output/messages.jsonl"));
  // The export was asked for as report.xls, yet the name reported back is report.csv.
  EXPECT_TRUE(Heard(heard, "{\"message\":22281,\"wParam\":1,\"text\":\"report.csv\"}")) << run.output;  // 0x5709
  EXPECT_TRUE(Heard(heard, "{\"message\":22282,\"wParam\":1,\"lParam\":1}")) << run.output;             // 0x570A
  // Two rows joined by CRLF with no final line end; the formula cell "=1+1" is written behind a
  // leading apostrophe, so it stays text.
  EXPECT_EQ(work.Read("home/Documents/report.csv"), "代码 code,value\r\n600000,'=1+1");
}

}  // namespace
