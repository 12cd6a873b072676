// The stock comparison end to end: pk-e2e-host (pkhost's session) in an installation laid out
// from build/bin, DataHub's centre over a testbed-server on the PK sample data started here.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "testsupport/HostProgram.h"
#include "testsupport/TempFolder.h"
#include "testbed/pkhost/PkInstallation.h"
#include "testbed/server/TestbedProcess.h"

using namespace testsupport;

namespace {

Json::Value StepOf(const std::string& output, const std::string& step) {
  std::istringstream lines(output);
  std::string text;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  while (std::getline(lines, text)) {
    Json::Value value;
    std::string errors;
    if (reader->parse(text.data(), text.data() + text.size(), &value, &errors) && value["step"].asString() == step)
      return value;
  }
  return Json::Value();
}

std::string Column(const Json::Value& table, const std::string& item, int stock) {
  for (const Json::Value& row : table)
    if (row[1].asString().rfind(item, 0) == 0) return row[2 + stock].asString();
  return std::string();
}

TEST(PkEndToEnd, FiveStocksValuesTickRecordsAndTheDialogsShowState) {
  // The PK sample data without its replayed ticks: only the tick posted below moves a price.
  testsupport::CTempFolder data;
  pkhost::CopyPkSampleWithoutTicks(SUITE_SOURCE_DIR, data.Native());
  testbed::CTestbedProcess server(data.Native());
  ASSERT_TRUE(server.Start());
  CProgramFolder folder;
  // The libraries and the skin and settings of build/bin; every tick pushed at once.
  std::string error;
  ASSERT_TRUE(pkhost::LayOutPkInstallation(SUITE_BIN_DIR, SUITE_SOURCE_DIR, folder.Native(), error)) << error;
  const std::string program = folder.Install("pk-e2e-host", "pk-e2e-host");
  const std::string output = std::string(SUITE_TEST_BIN_DIR) + "/qdlgforge-output";
  std::filesystem::create_directories(output);
  // The user's settings (the dialog's size among them) in the installation's own folder.
  RunResult run = RunProgram(
      program, {"--server", server.Url(), "--output", output},
      HostOptions({{"QT_QPA_PLATFORM", "offscreen"}, {"MISCKIT_USER_DIR", folder.Native("user")}}, folder.Native()));
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(folder.Read("user/GeneralConfig.ini").find("StocksPKDlgSize="), std::string::npos) << run.output;

  const Json::Value opened = StepOf(run.output, "opened");
  ASSERT_TRUE(opened["dialog"].asBool()) << run.output;
  EXPECT_TRUE(opened["filled"].asBool()) << run.output;

  // The fixture's values for the five, "--" where the fixture has none.
  // Brought to five by the table's add action and the add-stocks dialog's own-stock tab.
  const Json::Value added = StepOf(run.output, "add");
  EXPECT_TRUE(added["shown"].asBool()) << run.output;
  EXPECT_EQ(added["ownRows"].asInt(), 6) << run.output;
  const Json::Value five = StepOf(run.output, "five");
  ASSERT_TRUE(five["filled"].asBool()) << run.output;
  const Json::Value& table = five["table"];
  EXPECT_NE(table[0][2].asString().find("600000"), std::string::npos);
  EXPECT_NE(table[0][3].asString().find("300750"), std::string::npos);
  EXPECT_NE(table[0][5].asString().find("000001"), std::string::npos);
  EXPECT_NE(table[0][6].asString().find("688981"), std::string::npos);
  EXPECT_EQ(Column(table, "市盈增长比", 0), "0.26");
  EXPECT_EQ(Column(table, "市盈增长比", 3), "0.17");
  EXPECT_EQ(Column(table, "最新价", 0), "11.86");  // stocks.json's quote
  EXPECT_EQ(Column(table, "所属板块", 1), "电池");
  EXPECT_EQ(Column(table, "人气排名", 3), "3334");
  EXPECT_TRUE(five["png"].asBool());
  EXPECT_EQ(five["bars"].asInt(), 5) << "bars of the comparison chart";
  // Five trend lines: each stock's colour across at least half the plot's width (a line spans 19/20).
  EXPECT_TRUE(five["trendAnswered"].asBool()) << run.output;
  EXPECT_GE(five["trendDates"].asInt(), 15) << run.output;
  ASSERT_EQ(five["trendColumns"].size(), 5u) << run.output;
  for (Json::ArrayIndex i = 0; i < 5; ++i)
    EXPECT_GE(five["trendColumns"][i].asInt(), five["trendWidth"].asInt() / 2)
        << "trend line " << i << ": " << run.output;

  // The reports the comparison asked the server for, for the five.
  std::set<std::string> reports;
  std::string queries;
  for (const std::string& line : server.LogLines()) {
    queries += line;
    const size_t at = line.find("reportName");
    if (at == std::string::npos) continue;
    const size_t start = line.find_first_of("=%", at) + 1;
    reports.insert(line.substr(start, line.find_first_of("&\"", start) - start));
  }
  EXPECT_TRUE(reports.count("RPT_CUSTOM_PC_STOCKPK") || reports.count("3DRPT_CUSTOM_PC_STOCKPK")) << queries;
  EXPECT_NE(queries.find("RPT_F10_FINANCE_MAINFINADATA"), std::string::npos);
  EXPECT_NE(queries.find("RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE"), std::string::npos);
  EXPECT_NE(queries.find("300750"), std::string::npos);
  EXPECT_NE(queries.find("830799"), std::string::npos);

  const Json::Value tick = StepOf(run.output, "tick");
  EXPECT_TRUE(tick["injected"].asBool()) << run.output;
  EXPECT_TRUE(tick["shown"].asBool()) << tick["text"].asString();

  const Json::Value records = StepOf(run.output, "records");
  EXPECT_EQ(records["afterSave"].asInt(), 1) << run.output;
  EXPECT_EQ(records["stocksSaved"].asInt(), 5);
  EXPECT_EQ(records["listed"].asInt(), 1);
  EXPECT_EQ(records["page"].asInt(), 0);
  EXPECT_EQ(records["afterUpdate"].asInt(), 1);
  EXPECT_TRUE(records["sameUuid"].asBool());
  EXPECT_EQ(records["afterDelete"].asInt(), 0);
  EXPECT_EQ(records["listedAfterDelete"].asInt(), 0);
  EXPECT_TRUE(records["historyPng"].asBool());

  const Json::Value hidden = StepOf(run.output, "hide");
  EXPECT_GT(hidden["cachesBefore"].asInt(), 0) << run.output;
  EXPECT_TRUE(hidden["emptied"].asBool());
  EXPECT_TRUE(hidden["askedAgain"].asBool());
  EXPECT_TRUE(hidden["filledAgain"].asBool());
  EXPECT_EQ(StepOf(run.output, "end")["result"].asInt(), 0) << run.output;
}

}  // namespace
