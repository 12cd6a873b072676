// MiscKit's GUI part on the installation's files, through a host program run from a program
// folder of the test's own: the palettes of Palette.ini, the file list with MD5s, and the
// screen's DPI on a real X server (Xvfb) that reports the DPI it is given.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "testsupport/HostProgram.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/Xvfb.h"

using namespace testsupport;

namespace {

// The expected answer for a key that the palette does not hold.
const Json::Int64 kNoColor = 0xFFFFFFFF;

class CGuiInstallation : public CProgramFolder {
 public:
  // The host is installed as orbapp.exe in the test's own program folder, and the files written
  // with Put sit under that same folder.
  CGuiInstallation() { m_program = Install("misckit_gui_host", "orbapp.exe"); }
  // Expects exit code 0 and takes the whole output as one JSON value; a failure in either is
  // reported, but the answer is still returned even when it is null.
  Json::Value Run(const std::vector<std::string>& args) const {
    RunResult run = RunProgram(m_program, args);
    EXPECT_EQ(run.code, 0) << run.output;
    Json::Value answer;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(run.output.data(), run.output.data() + run.output.size(), &answer, nullptr))
        << run.output;
    return answer;
  }

 private:
  std::string m_program;
};

TEST(MiscKitPalette, ColoursBySectionOfTheConfigurationFoldersPaletteIni) {
  CGuiInstallation folder;
  // The Quote section uses CRLF endings and spaces around '=' and the numbers; Bad has five hex
  // digits, AlsoBad two parts and TooBig a channel above 255, so none of the three gets a colour.
  folder.Put("config/Palette.ini",
             "[Quote]\r\nFrame.WorkspaceStyleNode.Border=#0F1E2D\r\nText.Up = 255, 0, 16\r\n"
             "Bad=#12345\r\nAlsoBad=1,2\r\nTooBig=256,0,0\r\n[Trade]\r\nFrame.EmbeddedTrade.Border=#FFFFFF\r\n");
  // This file uses LF endings and holds its own value, so a hit on 0x030201 shows which file was
  // read.
  folder.Put("tradeConfig/Palette.ini", "[Trade]\nFrame.EmbeddedTrade.Border=#010203\n");
  struct Case {
    const char* kind;
    const char* configType;
    const char* key;
    Json::Int64 color;
  };
  // Under configType "1", the quote palette finds no Quote section in tradeConfig's file, so its
  // keys have no colour.
  const Case cases[] = {
      {"quote", "0", "Frame.WorkspaceStyleNode.Border", 0x2D1E0F},
      {"quote", "0", "FRAME.WORKSPACESTYLENODE.BORDER", 0x2D1E0F},  // keys without case
      {"quote", "0", "Text.Up", 0x1000FF},
      {"quote", "0", "Bad", kNoColor},
      {"quote", "0", "AlsoBad", kNoColor},
      {"quote", "0", "TooBig", kNoColor},
      {"quote", "0", "Frame.EmbeddedTrade.Border", kNoColor},  // another palette's key
      {"trade", "0", "Frame.EmbeddedTrade.Border", 0xFFFFFF},
      {"trade", "1", "Frame.EmbeddedTrade.Border", 0x030201},  // the trade configuration's file
      {"quote", "1", "Frame.WorkspaceStyleNode.Border", kNoColor},
  };
  for (const Case& c : cases) {
    Json::Value answer = folder.Run({"palette", c.kind, c.configType, c.key});
    EXPECT_EQ(answer["colors"][c.key].asInt64(), c.color) << c.kind << " " << c.configType << " " << c.key;
  }
  std::string log = testsupport::ReadFile(folder.Native("Logs/Runtime.log"));
  // "Bad" also occurs inside "AlsoBad", so this only proves that some bad value was logged.
  EXPECT_NE(log.find("Bad"), std::string::npos) << log;
}

// A screen's DPI goes to the nearest of Windows' scale steps (25 % apart, never below 100 %), so
// an X server's 100 dpi draws the frame at 100 %; MISCKIT_DPI still answers as given.
TEST(MiscKitDpi, TheScreensDpiSnapsToWindowsScaleStepsUnderXvfb) {
  // The test is skipped rather than failed where Xvfb is not on the PATH.
  if (testsupport::FindOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  CGuiInstallation folder;
  struct Case {
    int screenDpi;
    const char* forced;  // MISCKIT_DPI, or nullptr
    int dpi;
  };
  // ScaleStep rounds the DPI divided by 24 and multiplies back: 200/24 is about 8.33, which rounds
  // to 8 and gives 192, while 72/24 is 3, giving 72, which is raised to 96.
  const Case cases[] = {
      {100, nullptr, 96},                        // 104 %
      {110, nullptr, 120},                       // 115 % is nearer 125 % than 100 %
      {132, nullptr, 144},                       // 137.5 %: a tie goes up
      {144, nullptr, 144}, {200, nullptr, 192},  // 208 %
      {72, nullptr, 96},                         // never below 100 %
      {100, "100", 100},                         // forced as given
  };
  for (const Case& c : cases) {
    // Each case starts its own Xvfb on a 1280x800 screen of depth 24 at the case's DPI and runs
    // the host's dpi command under it.
    const auto command = testsupport::OnXvfb({"1280x800x24", c.screenDpi}, {folder.Native("orbapp.exe"), "dpi"});
    RunResult run = RunProgram(command.front(), {command.begin() + 1, command.end()},
                               HostOptions({{"MISCKIT_DPI", c.forced ? c.forced : ""}}));
    Json::Value answer;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // Parsing starts at the first {"dpi" because the output may hold other text before the JSON.
    const size_t line = run.output.find("{\"dpi\"");
    ASSERT_NE(line, std::string::npos) << run.output;
    ASSERT_TRUE(reader->parse(run.output.data() + line, run.output.data() + run.output.size(), &answer, nullptr));
    EXPECT_EQ(answer["dpi"].asInt(), c.dpi) << "Xvfb at " << c.screenDpi << " dpi, Qt's " << answer["screen"];
  }
}

// md5sum's digest of each file, by path.
std::map<std::string, std::string> Md5sums(const std::vector<std::string>& paths) {
  // Each md5sum line holds 32 hex digits and two more characters before the path, so the path
  // starts at index 34, and shorter lines are skipped.
  RunResult run = RunProgram("/usr/bin/md5sum", paths);
  std::map<std::string, std::string> digests;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line))
    if (line.size() > 34) digests[line.substr(34)] = line.substr(0, 32);
  return digests;
}

// Five paths are listed: three readable files, a missing file and a folder; the last two get an
// empty digest after the tab, and every line ends in a newline.
TEST(MiscKitFileList, FinfoListsEachPathWithMd5sumsDigestInTheProgramFolder) {
  CGuiInstallation folder;
  folder.Put("data/a.txt", "hello\n");
  std::string bytes;
  // The 200000 bytes exceed FileMd5's 65536-byte buffer, so the digest is built over several
  // reads, and the file's name holds a space and non-ASCII text.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7919) & 0xFF);
  folder.Put("data/行情 数据.bin", bytes);
  folder.Put("data/empty.dat", "");
  std::filesystem::create_directories(folder.Native("data/folder"));
  const std::vector<std::string> present{folder.Native("data/a.txt"), folder.Native("data/行情 数据.bin"),
                                         folder.Native("data/empty.dat")};
  // The leading backslash is stripped, so the list is written to finfo.txt in the program folder.
  std::vector<std::string> args{"hashlist", "\\finfo.txt", "1"};
  args.insert(args.end(), present.begin(), present.end());
  args.push_back(folder.Native("data/missing.txt"));
  args.push_back(folder.Native("data/folder"));

  Json::Value answer = folder.Run(args);
  ASSERT_TRUE(answer["ok"].asBool());
  std::map<std::string, std::string> digests = Md5sums(present);
  ASSERT_EQ(digests.size(), 3u);
  std::string expected;
  for (const std::string& path : present) expected += path + "\t" + digests[path] + "\n";
  expected += folder.Native("data/missing.txt") + "\t\n" + folder.Native("data/folder") + "\t\n";
  EXPECT_EQ(testsupport::ReadFile(folder.Native("finfo.txt")), expected);
  ASSERT_EQ(answer["list"].size(), 5u);
  EXPECT_EQ(answer["list"][0].asString(), present[0] + "\t" + digests[present[0]]);

  // Listing only: nothing written.
  std::filesystem::remove(folder.Native("finfo.txt"));
  // With the write flag 0, the list is still returned but no file is made.
  answer = folder.Run({"hashlist", "finfo.txt", "0", present[0]});
  EXPECT_TRUE(answer["ok"].asBool());
  EXPECT_EQ(answer["list"].size(), 1u);
  EXPECT_FALSE(folder.Exists("finfo.txt"));
}

TEST(MiscKitFileList, ANameWithAFolderPartIsRefusedAndNothingIsWritten) {
  CGuiInstallation folder;
  folder.Put("data/a.txt", "hello\n");
  // Each name holds a parent step, a folder separator or a drive colon, or names no file, so
  // PlainFileName gives empty and the call fails before anything is written.
  for (const char* name : {"..\\finfo.txt", "sub/finfo.txt", "\\", "..", "C:finfo.txt"}) {
    Json::Value answer = folder.Run({"hashlist", name, "1", folder.Native("data/a.txt")});
    EXPECT_FALSE(answer["ok"].asBool()) << name;
  }
  // Also checks the program folder's parent, where "..\finfo.txt" would have pointed.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Native()).parent_path() / "finfo.txt"));
  EXPECT_FALSE(folder.Exists("sub"));
  EXPECT_FALSE(folder.Exists("finfo.txt"));
}

}  // namespace
