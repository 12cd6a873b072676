/*
 * Tests the singleton LogFile in a fresh temporary folder: line format, escaping of control
 * characters, level words, writing without a path, roll-over at kRollOverBytes to the _0 name, and
 * three threads writing through a roll-over. SetUp points the instance at Logs\ferrowin.log in the
 * folder and TearDown disposes it, so the singleton carries no path from one test into the next.
 * The log is read back as bytes and split on CR LF.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "LogFile.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

namespace {

// Matches a timestamp with milliseconds, the level word in brackets, the caller's name in
// brackets, then the text. The timestamp and its space take 24 characters (10 + 1 + 8 + 1 + 3 +
// 1), which is why the tests compare substr(24).
const std::regex kLinePattern(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[(INFO|WARN|ERROR)\] \[[^\]]*\] .*)");

// Splits on CR LF only, so a bare LF stays inside a line. "a\r\nb\r\n" gives two lines and leaves
// start at 6, the full size; content that does not end in CR LF fails the check.
std::vector<std::string> LinesOf(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(content.substr(start, end - start));
  EXPECT_EQ(start, content.size()) << "the log ends inside a line";
  return lines;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override { LogFile::GetInstance()->SetPath(m_folder.Wide() + L"\\Logs\\ferrowin.log"); }
  void TearDown() override { LogFile::GetInstance()->Dispose(); }
  std::string Log() const { return m_folder.Read("Logs/ferrowin.log"); }

  testsupport::CTempFolder m_folder;
};

}  // namespace

// Level 2 is written as ERROR, and the Chinese text comes back as UTF-8 bytes.
TEST_F(LogFileTest, LineHasTimeLevelWhereAndTextInUtf8WithCrLf) {
  // The text is data: a format directive in it is written as it stands.
  ASSERT_TRUE(LogFile::GetInstance()->WriteLine(2, "COpFile::Init", L"升级 100%s %d%%"));
  std::string content = Log();
  ASSERT_GE(content.size(), 2u);
  EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
  std::string line = content.substr(0, content.size() - 2);
  EXPECT_TRUE(std::regex_match(line, kLinePattern)) << line;
  EXPECT_EQ(line.substr(24), "[ERROR] [COpFile::Init] 升级 100%s %d%%");
}

// Text from a server may hold line breaks: they are written escaped, so no text can split
// a line or forge one.
TEST_F(LogFileTest, ControlCharactersOfTheTextAreWrittenEscaped) {
  // CR, LF, tab, 0x01 and 0x7F come back as \r, \n, \t, \x01 and \x7F. The whole text therefore
  // stays on one line, at level 0, which is INFO.
  ASSERT_TRUE(LogFile::GetInstance()->WriteLine(0, "T::L",
                                                L"7.3.0\r\n2024-01-01 00:00:00,000 [ERROR] [x] forged\tend\x01\x7F"));
  std::vector<std::string> lines = LinesOf(Log());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(24), "[INFO] [T::L] 7.3.0\\r\\n2024-01-01 00:00:00,000 [ERROR] [x] forged\\tend\\x01\\x7F");
}

TEST_F(LogFileTest, LevelWords) {
  // Levels 0 to 2 map to INFO, WARN and ERROR. The out-of-range levels 7 and -1 are still written,
  // as INFO.
  const std::pair<int, const char*> cases[] = {{0, "INFO"}, {1, "WARN"}, {2, "ERROR"}, {7, "INFO"}, {-1, "INFO"}};
  for (const auto& [level, word] : cases) LogFile::GetInstance()->WriteLine(level, "T::L", L"x");
  std::vector<std::string> lines = LinesOf(Log());
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].substr(24), std::string("[") + cases[i].second + "] [T::L] x");
}

// After Dispose there is no path, so WriteLine returns false and creates no file.
TEST_F(LogFileTest, WithoutPathNothingIsWritten) {
  LogFile::GetInstance()->Dispose();
  EXPECT_FALSE(LogFile::GetInstance()->WriteLine(0, "T::L", L"dropped"));
  EXPECT_FALSE(m_folder.Exists("Logs/ferrowin.log"));
}

// A log already at kRollOverBytes still takes the next line and is then renamed to ferrowin_0.log,
// replacing the older generation there. The line after that starts a new ferrowin.log.
TEST_F(LogFileTest, FullLogTakesOneMoreLineThenMovesToTheOldName) {
  const std::string full(LogFile::kRollOverBytes, 'a');
  m_folder.Write("Logs/ferrowin.log", full);
  m_folder.Write("Logs/ferrowin_0.log", "an older generation");

  ASSERT_TRUE(LogFile::GetInstance()->WriteLine(0, "T::L", L"last of the old file"));
  EXPECT_FALSE(m_folder.Exists("Logs/ferrowin.log"));
  std::string old = m_folder.Read("Logs/ferrowin_0.log");
  EXPECT_EQ(old.substr(0, full.size()), full);
  EXPECT_NE(old.find("last of the old file\r\n"), std::string::npos);

  ASSERT_TRUE(LogFile::GetInstance()->WriteLine(0, "T::L", L"first of the new file"));
  std::vector<std::string> lines = LinesOf(Log());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("first of the new file"), std::string::npos);
}

// At kRollOverBytes - 1 the line is appended with no roll-over, even though the file then passes
// the limit.
TEST_F(LogFileTest, LogOneByteShortOfTheLimitKeepsGrowing) {
  m_folder.Write("Logs/ferrowin.log", std::string(LogFile::kRollOverBytes - 1, 'a'));
  ASSERT_TRUE(LogFile::GetInstance()->WriteLine(0, "T::L", L"fits"));
  EXPECT_FALSE(m_folder.Exists("Logs/ferrowin_0.log"));
  EXPECT_GT(Log().size(), static_cast<size_t>(LogFile::kRollOverBytes));
}

// The _0 suffix goes at the end of a file name that has no extension; the dot in the folder name
// "Orb 7.0" is not taken as the file's extension.
TEST_F(LogFileTest, NameWithoutDotRollsOverToNameWithSuffixEvenInDottedFolder) {
  LogFile::GetInstance()->SetPath(m_folder.Wide() + L"\\Orb 7.0\\ferrowin");
  m_folder.Write("Orb 7.0/ferrowin", std::string(LogFile::kRollOverBytes, 'a'));
  ASSERT_TRUE(LogFile::GetInstance()->WriteLine(0, "T::L", L"x"));
  EXPECT_TRUE(m_folder.Exists("Orb 7.0/ferrowin_0"));
  EXPECT_FALSE(m_folder.Exists("Orb 7.0/ferrowin"));
}

// The filler leaves 2000 bytes, so the 1200 lines cross the limit. _0 must start with the whole
// filler, which a second roll-over would have replaced. Every line must match the pattern, and
// each (thread, n) text must appear exactly once across both files.
TEST_F(LogFileTest, ThreeThreadsWritingAcrossARollOverLoseAndTearNoLine) {
  // The log is a little short of the limit, so the writers race through one roll-over.
  const std::string filler = std::string(LogFile::kRollOverBytes - 2000, 'a') + "\r\n";
  m_folder.Write("Logs/ferrowin.log", filler);
  const int kLinesPerThread = 400;
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t) {
    writers.emplace_back([t] {
      for (int n = 0; n < kLinesPerThread; ++n)
        LogFile::GetInstance()->WriteLine(n % 3, "CUpdateDlg::DoWork",
                                          L"线程 " + std::to_wstring(t) + L" 行 " + std::to_wstring(n));
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::string old = m_folder.Read("Logs/ferrowin_0.log");
  ASSERT_EQ(old.substr(0, filler.size()), filler) << "one roll-over, the filled log kept whole";
  std::set<std::string> seen;
  // First the lines added to the old file after the filler, then the lines of the new file.
  for (const std::string& content : {old.substr(filler.size()), Log()}) {
    for (const std::string& line : LinesOf(content)) {
      EXPECT_TRUE(std::regex_match(line, kLinePattern)) << line;
      // Compares lines from the level's closing bracket on, so the timestamp is dropped and
      // duplicates are found by their text.
      size_t text = line.find("] [CUpdateDlg::DoWork] ");
      ASSERT_NE(text, std::string::npos) << line;
      EXPECT_TRUE(seen.insert(line.substr(text)).second) << "duplicate " << line;
    }
  }
  EXPECT_EQ(seen.size(), 3u * kLinesPerThread);
}
