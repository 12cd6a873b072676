// MonitorKit's records as JSON lines in the program folder's Logs, and its system texts.
#include <gtest/gtest.h>
#include <json/writer.h>

#include "testsupport/HostProgram.h"
#include "testsupport/Files.h"

using namespace testsupport;

namespace {

// The call name, then its args written compactly with UTF-8 left unescaped. jsoncpp writes object
// keys in sorted order, so the expected args below are alphabetical, not in Arg order.
std::string Summary(const Json::Value& record) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return record["call"].asString() + " " + Json::writeString(builder, record["args"]);
}

std::vector<std::string> Summaries(const std::vector<Json::Value>& records) {
  std::vector<std::string> out;
  for (const Json::Value& record : records) out.push_back(Summary(record));
  return out;
}

// Takes the first line starting with "name=" and strips one pair of double quotes; this is what
// GetOSVersion must print when PRETTY_NAME is present.
std::string OsReleaseField(const std::string& name) {
  std::istringstream in(testsupport::ReadFile("/etc/os-release"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + "=", 0) == 0) {
      std::string value = line.substr(name.size() + 1);
      if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
      return value;
    }
  return std::string();
}

}  // namespace

// The host runs from a fresh temporary folder under the name orbapp.exe, so Logs and both record
// files belong to this test alone.
TEST(MonitorKit, RecordsAreJsonLinesInTheProgramFoldersLogs) {
  CProgramFolder folder;
  std::string host = folder.Install("monitorkit_host", "orbapp.exe");
  RunResult run = RunProgram(host, {});
  ASSERT_EQ(run.code, 0);

  bool ok = false;
  // ok turns false if any line fails to parse as JSON.
  std::vector<Json::Value> records = ReadJsonLines(folder.Native("Logs/MonitorRecords.jsonl"), &ok);
  ASSERT_TRUE(ok);
  // Both window values are the host's handle 0x1234 recorded as an integer, 4660.
  EXPECT_EQ(
      Summaries(records),
      (std::vector<std::string>{
          R"(MonitorActionRecord {"action":1})",
          "MonitorConfigRecord {\"key\":\"SoftChannel\",\"type\":0,\"value\":\"渠道A\\n\"}",
          // Bytes that are not UTF-8 stay visible as replacement characters, never raw.
          "MonitorConfigRecord {\"key\":\"Broken\",\"type\":1,\"value\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}",
          R"(MonitorConfigRecord {"key":null,"type":0,"value":null})",
          R"(RecStatisticsDataFuncType {"type":14,"value":"未正常退出客户端"})",
          R"(RequestStatisticsDataMode {"uploadType":1,"window":4660})",
          R"(CheckUpdatePackageStateByMsg {"lParam":0,"wParam":1,"window":4660})",
          "MonitorProbeCrash {}",
          "MonitorExit {}",
      }));
  // Every record comes from the single host process, so each pid equals the first one.
  for (const Json::Value& record : records) {
    EXPECT_EQ(record["library"].asString(), "MonitorKit");
    EXPECT_EQ(record["pid"].asInt64(), records[0]["pid"].asInt64());
  }
  // The same calls in the shared call log.
  EXPECT_EQ(Summaries(ReadJsonLines(folder.Native("Logs/outside-calls.jsonl"))), Summaries(records));

  // The host prints the processor text, then the system text.
  std::istringstream lines(run.output);
  std::string cpu, os;
  std::getline(lines, cpu);
  std::getline(lines, os);
  // The processor line is checked only where cpuinfo has a model name. After collapsing blanks it
  // must not hold two spaces in a row.
  if (testsupport::ReadFile("/proc/cpuinfo").find("model name") != std::string::npos) {
    EXPECT_FALSE(cpu.empty());
    EXPECT_EQ(cpu.find("  "), std::string::npos) << cpu;
  }
  EXPECT_EQ(os, OsReleaseField("PRETTY_NAME"));
}

// With OUTSIDE_CALL_LOG set, the shared log goes to that file and Logs/outside-calls.jsonl is
// never created. The MonitorKit file still gets all nine calls.
TEST(MonitorKit, TheCallLogFollowsOutsideCallLog) {
  CProgramFolder folder;
  std::string host = folder.Install("monitorkit_host", "orbapp.exe");
  ASSERT_EQ(RunProgram(host, {}, HostOptions({{"OUTSIDE_CALL_LOG", folder.Native("calls.jsonl")}})).code, 0);

  EXPECT_EQ(ReadJsonLines(folder.Native("calls.jsonl")).size(), 9u);
  EXPECT_FALSE(folder.Exists("Logs/outside-calls.jsonl"));
  EXPECT_EQ(ReadJsonLines(folder.Native("Logs/MonitorRecords.jsonl")).size(), 9u);
}
