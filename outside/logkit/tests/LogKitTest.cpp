// LogKit in a program run from a program folder of its own: which file each channel writes
// to, levels, renamed files, whole lines from many threads and processes, files that move when
// full, things other than a file in a log's place, and logging while statics are made and
// destroyed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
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

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "<date> <time> <level> [<channel>] <text>", the stamp as "2025-11-14 15:30:00.123".
bool ParseLine(const std::string& line, LogLine& parsed) {
  static const std::string kStamp = "0000-00-00 00:00:00.000 ";
  if (line.size() < kStamp.size()) return false;
  for (size_t i = 0; i < kStamp.size(); ++i)
    if (kStamp[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != kStamp[i]) return false;
  const size_t levelEnd = line.find(" [", kStamp.size());
  const size_t channelEnd = line.find(']', levelEnd + 2);
  if (levelEnd == std::string::npos || channelEnd == std::string::npos || line.compare(channelEnd, 2, "] ") != 0)
    return false;
  const std::string level = line.substr(kStamp.size(), levelEnd - kStamp.size());
  if (!AllDigits(level)) return false;
  parsed = {std::stoi(level), line.substr(levelEnd + 2, channelEnd - levelEnd - 2), line.substr(channelEnd + 2)};
  return true;
}

// Every line of a log file; a line that is not "<date> <time> <level> [<channel>] <text>"
// fails the test.
std::vector<LogLine> ReadLog(const CProgramFolder& folder, const std::string& name) {
  std::vector<LogLine> lines;
  std::istringstream in(testsupport::ReadFile(folder.Native("Logs/" + name)));
  std::string line;
  while (std::getline(in, line)) {
    LogLine parsed;
    const bool read = ParseLine(line, parsed);
    EXPECT_TRUE(read) << name << ": " << line;
    if (read) lines.push_back(parsed);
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

// Four processes flood one log at once, in several rounds. The moved file is a full one all
// the time, watched while they write: a process that moved a file just moved by another would
// move the other's fresh file over it and throw a whole bound of lines away. At the end, across
// the moved file and the current one, each process's lines are its last ones without a gap, and
// neither file passes the bound.
TEST(LogKit, ProcessesSharingALogLoseOnlyItsOldestLinesWhenItMoves) {
  const long long bound = 4LL << 20;
  const long long fullFile = bound - 1024;  // less than one more line would fit
  const int kLines = 12000;                 // each writer's, 5 MB: a round moves the file four times
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CProgramFolder folder;
    const std::string host = folder.Install("logkit_host", "orbapp.exe");
    const std::string moved = folder.Native("Logs/Runtime_0.log");
    std::vector<CRunningProgram> writers;
    for (int w = 0; w < 4; ++w)
      writers.emplace_back(host, std::vector<std::string>{"flood", "W" + std::to_string(w), std::to_string(kLines)});
    long long smallestMoved = bound;
    int moves = 0;
    for (bool running = true; running;) {
      running = false;
      for (CRunningProgram& writer : writers) running = writer.Running() || running;
      struct stat st {};
      if (stat(moved.c_str(), &st) == 0) {
        smallestMoved = std::min<long long>(smallestMoved, st.st_size);
        ++moves;
      }
      usleep(500);
    }
    for (CRunningProgram& writer : writers) EXPECT_EQ(writer.Wait(), 0);
    EXPECT_GT(moves, 0);
    EXPECT_GT(smallestMoved, fullFile) << "a file not full was moved over a full one";

    std::map<std::string, std::vector<int>> kept;  // each writer's numbers, oldest file first
    std::set<std::string> ended;
    for (const char* name : {"Runtime_0.log", "Runtime.log"}) {
      const long long size =
          static_cast<long long>(testsupport::ReadFile(folder.Native(std::string("Logs/") + name)).size());
      EXPECT_LE(size, bound) << name;
      if (std::string(name) == "Runtime_0.log") {
        EXPECT_GT(size, fullFile);
      }
      for (const LogLine& line : ReadLog(folder, name)) {
        EXPECT_FALSE(ended.count(line.channel)) << line.channel << " wrote after its last line";
        if (line.text == "last line") ended.insert(line.channel);
        else kept[line.channel].push_back(std::stoi(line.text.substr(0, line.text.find(' '))));
      }
    }
    EXPECT_FALSE(kept.empty());
    for (const auto& [channel, numbers] : kept) {
      EXPECT_TRUE(ended.count(channel)) << channel << ": its last line is lost";
      EXPECT_EQ(numbers.back(), kLines - 1) << channel;
      for (size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] == numbers[i - 1] + 1) continue;
        ADD_FAILURE() << channel << " lost lines " << numbers[i - 1] + 1 << " to " << numbers[i] - 1
                      << " and kept older ones";
        break;
      }
    }
  }
}

RunResult RunHostReadingErrors(const CProgramFolder& folder, const std::string& scenario) {
  ChildOptions options = HostOptions({});
  options.readErrors = true;
  // Seconds at most when nothing waits for ever.
  return RunProgram(folder.Install("logkit_host", "orbapp.exe"), {scenario}, options, std::chrono::seconds(30));
}

TEST(LogKit, ALinkInPlaceOfALogLosesItsLinesAndNeverWritesThroughIt) {
  for (bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "a link to a file" : "a link to no file");
    CProgramFolder folder;
    if (targetExists) folder.Put("private/target.txt", "not a log\n");
    std::filesystem::create_directories(folder.Native("Logs"));
    std::filesystem::create_symlink(folder.Native("private/target.txt"), folder.Native("Logs/Runtime.log"));

    RunResult run = RunHostReadingErrors(folder, "channels");
    EXPECT_EQ(run.code, 0);
    if (targetExists) EXPECT_EQ(testsupport::ReadFile(folder.Native("private/target.txt")), "not a log\n");
    else EXPECT_FALSE(folder.Exists("private/target.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Native("Logs/Runtime.log")));
    EXPECT_NE(run.errors.find(folder.Native("Logs/Runtime.log") + " is a symbolic link"), std::string::npos)
        << run.errors;
    // The other files go on.
    EXPECT_EQ(Texts(ReadLog(folder, "RuntimeBusiness.log")), (std::vector<std::string>{"[Business] business line"}));
  }
}

// With nobody reading, opening a FIFO for writing would wait for ever; with a reader, the
// lines would go to whoever reads.
TEST(LogKit, AFifoInPlaceOfALogNeitherStopsTheProgramNorTakesItsLines) {
  for (bool withReader : {false, true}) {
    SCOPED_TRACE(withReader ? "a FIFO someone reads" : "a FIFO nobody reads");
    CProgramFolder folder;
    std::filesystem::create_directories(folder.Native("Logs"));
    const std::string fifo = folder.Native("Logs/Runtime.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = withReader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (withReader) {
      ASSERT_GE(reader, 0);
    }

    RunResult run = RunHostReadingErrors(folder, "channels");
    EXPECT_EQ(run.code, 0);
    if (withReader) {
      char bytes[256];
      EXPECT_LE(read(reader, bytes, sizeof(bytes)), 0) << "lines went into the FIFO";
      close(reader);
    }
    EXPECT_NE(run.errors.find(fifo + " is not a regular file"), std::string::npos) << run.errors;
    EXPECT_EQ(Texts(ReadLog(folder, "RuntimeBusiness.log")), (std::vector<std::string>{"[Business] business line"}));
  }
}

TEST(LogKit, StaticsLogWhileTheProgramStartsAndEnds) {
  CProgramFolder folder;
  ASSERT_EQ(RunHost(folder, "main", {{"LOGKIT_HOST_STATIC", "1"}}), 0);

  EXPECT_EQ(Texts(ReadLog(folder, "Runtime.log")),
            (std::vector<std::string>{"[Static] constructed", "[Main] main", "[Static] destroyed"}));
  EXPECT_EQ(Texts(ReadLog(folder, "PerfDetect.log")), (std::vector<std::string>{"[Late] late line"}));
}
