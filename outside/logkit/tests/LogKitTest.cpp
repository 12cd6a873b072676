// LogKit in a program run from a program folder of its own: which file each channel writes
// to, levels, renamed files, whole lines from many threads, and logging while statics are
// made and destroyed.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "testsupport/HostProgram.h"
#include "testsupport/Files.h"

using namespace testsupport;

namespace {

struct LogLine {
  int level = 0;
  std::string channel;
  std::string text;
};

// Every line of a log file; a line that is not "<date> <time> <level> [<channel>] <text>"
// fails the test.
std::vector<LogLine> ReadLog(const CProgramFolder& folder, const std::string& name) {
  static const std::regex kLine(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (\d+) \[([^\]]*)\] (.*)$)");
  std::vector<LogLine> lines;
  std::istringstream in(testsupport::ReadFile(folder.Native("Logs/" + name)));
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, kLine)) << name << ": " << line;
    if (match.empty()) continue;
    lines.push_back({std::stoi(match[1]), match[2], match[3]});
  }
  return lines;
}

std::vector<std::string> Texts(const std::vector<LogLine>& lines) {
  std::vector<std::string> texts;
  for (const LogLine& line : lines) texts.push_back("[" + line.channel + "] " + line.text);
  return texts;
}

int RunHost(const CProgramFolder& folder, const std::string& scenario,
            const std::map<std::string, std::string>& environment = {}) {
  std::string host = folder.Install("logkit_host", "orbapp.exe");
  return RunProgram(host, {scenario}, HostOptions(environment)).code;
}

}  // namespace

TEST(LogKit, ChannelsWriteToTheFileOfTheirKindAtOrAboveTheirLevel) {
  CProgramFolder folder;
  ASSERT_EQ(RunHost(folder, "channels"), 0);

  EXPECT_EQ(Texts(ReadLog(folder, "Runtime.log")),
            (std::vector<std::string>{"[COrbAppApp] --------程序启动--------", "[Other] kind without a file",
                                      "[COrbAppApp] detail line", "[COrbAppApp] first\\nsecond\\r\\x01",
                                      "[COrbAppApp] ", "[COrbAppApp] after one release"}));
  EXPECT_EQ(Texts(ReadLog(folder, "RuntimeBusiness.log")), (std::vector<std::string>{"[Business] business line"}));
  std::vector<LogLine> perf = ReadLog(folder, "PerfDetect.log");
  ASSERT_EQ(perf.size(), 1u);
  EXPECT_EQ(perf[0].level, 30000);
  EXPECT_EQ(perf[0].text, "windows os:x, cpu name:y");
}

TEST(LogKit, ARenamedKindTakesTheLaterLinesOfAllItsChannels) {
  CProgramFolder folder;
  ASSERT_EQ(RunHost(folder, "rename"), 0);

  EXPECT_EQ(Texts(ReadLog(folder, "Runtime.log")),
            (std::vector<std::string>{"[COrbAppApp] before rename", "[KWBrowserLoader] loader before"}));
  EXPECT_EQ(Texts(ReadLog(folder, "RuntimeTrade.log")),
            (std::vector<std::string>{"[COrbAppApp] after rename", "[KWBrowserLoader] loader after",
                                      "[KWBrowserLoader] after refused names"}));
  EXPECT_EQ(Texts(ReadLog(folder, "PerfDetect.log")), (std::vector<std::string>{"[PerfDetect] perf stays"}));
  EXPECT_FALSE(folder.Exists("escape.log"));
  EXPECT_FALSE(folder.Exists("Logs/sub"));
}

TEST(LogKit, ThreadsWriteWholeLines) {
  CProgramFolder folder;
  ASSERT_EQ(RunHost(folder, "threads"), 0);

  std::vector<LogLine> lines = ReadLog(folder, "Runtime.log");
  ASSERT_EQ(lines.size(), 8u * 500u);
  std::map<std::string, std::set<int>> seen;
  for (const LogLine& line : lines) {
    char fill = static_cast<char>('a' + (line.channel[1] - '0'));
    size_t blank = line.text.find(' ');
    ASSERT_NE(blank, std::string::npos);
    EXPECT_EQ(line.text.substr(blank + 1), std::string(400, fill)) << line.channel;
    seen[line.channel].insert(std::stoi(line.text.substr(0, blank)));
  }
  ASSERT_EQ(seen.size(), 8u);
  for (const auto& [channel, numbers] : seen) EXPECT_EQ(numbers.size(), 500u) << channel;
}

TEST(LogKit, AFileAtItsBoundMovesToItsZeroNameSoTwoFloodingProcessesFillAtMostTwoBounds) {
  CProgramFolder folder;
  // Installed once: a copy over the program while the other process runs it fails (text file busy).
  const std::string host = folder.Install("logkit_host", "orbapp.exe");
  std::thread other([&] { EXPECT_EQ(RunProgram(host, {"flood"}).code, 0); });
  ASSERT_EQ(RunProgram(host, {"flood"}).code, 0);
  other.join();

  const long long bound = 4LL << 20;
  for (const char* name : {"Runtime.log", "Runtime_0.log"}) {
    const std::string text = testsupport::ReadFile(folder.Native(std::string("Logs/") + name));
    EXPECT_GT(text.size(), 0u) << name;
    EXPECT_LE(static_cast<long long>(text.size()), bound) << name;
    ReadLog(folder, name);  // every line whole
  }
  EXPECT_NE(testsupport::ReadFile(folder.Native("Logs/Runtime.log")).find("[Flood] last line"), std::string::npos);
}

TEST(LogKit, StaticsLogWhileTheProgramStartsAndEnds) {
  CProgramFolder folder;
  ASSERT_EQ(RunHost(folder, "main", {{"LOGKIT_HOST_STATIC", "1"}}), 0);

  EXPECT_EQ(Texts(ReadLog(folder, "Runtime.log")),
            (std::vector<std::string>{"[Static] constructed", "[Main] main", "[Static] destroyed"}));
  EXPECT_EQ(Texts(ReadLog(folder, "PerfDetect.log")), (std::vector<std::string>{"[Late] late line"}));
}
