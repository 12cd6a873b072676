#include <gtest/gtest.h>

#include <filesystem>

#include "COpFile.h"
#include "InstallFixture.h"

namespace {

// One step as the report shows it, at the nesting of the process list.
std::string StepText(const UpgradeStep& step, bool last) {
  // clang-format off
  return "\t\t\t{\n"
         "\t\t\t\t\"process_code\" : " + std::to_string(step.process_code) + ",\n"
         "\t\t\t\t\"process_memo\" : \"\",\n"
         "\t\t\t\t\"process_success\" : " + (step.process_success ? "true" : "false") + ",\n"
         "\t\t\t\t\"process_time\" : " + std::to_string(step.process_time) + ",\n"
         "\t\t\t\t\"spend_time\" : " + std::to_string(step.spend_time) + "\n"
         "\t\t\t}" + (last ? "\n" : ",\n");
  // clang-format on
}

// Step codes in recorded order, for comparing sequences.
std::vector<int> Codes(const COpFile& op) {
  std::vector<int> codes;
  for (const UpgradeStep& step : op.m_vecUpgradeSteps) codes.push_back(step.process_code);
  return codes;
}

}  // namespace

// With no steps recorded, the write succeeds without touching the existing file.
TEST(COpFileReport, NoStepsWritesNothingAndKeepsTheOlderReport) {
  CInstallFixture install;
  install.m_folder.Write("config/upgradedetail.json", "older report");
  COpFile op;
  EXPECT_TRUE(op.WriteUpgradeDetail(install.m_folder.Wide()));
  EXPECT_EQ(install.m_folder.Read("config/upgradedetail.json"), "older report");
}

TEST(COpFileReport, FailedListDownloadPassIsWrittenByteForByte) {
  CInstallFixture install;
  // The older report is longer than the new one, so the byte-for-byte check also shows the file
  // was truncated.
  install.m_folder.Write("config/upgradedetail.json", std::string(5000, 'o'));  // a longer older report
  COpFile op;
  op.AddUpgradeStep(UpgradeStep_RunBegin, true, 0);
  op.AddUpgradeStep(UpgradeStep_ListDownload, false, 1234);
  ASSERT_TRUE(op.WriteUpgradeDetail(install.m_folder.Wide()));

  // Writing appends 4999 after the two recorded steps, 4000 and 4001.
  ASSERT_EQ(Codes(op), (std::vector<int>{4000, 4001, 4999}));
  const auto& steps = op.m_vecUpgradeSteps;
  // Keys appear in alphabetical order with tab indents, the memo is empty, and the total
  // spend_time is the sum of the step times, here 0 + 1234.
  const std::string expected =
      "{\n"
      "\t\"detail_info\" : \n"
      "\t{\n"
      "\t\t\"process_list\" : \n"
      "\t\t[\n" +
      StepText(steps[0], false) + StepText(steps[1], false) + StepText(steps[2], true) +
      "\t\t]\n"
      "\t},\n"
      "\t\"upgrade_info\" : \n"
      "\t{\n"
      "\t\t\"after_upgrade_version\" : \"\",\n"
      "\t\t\"before_upgrade_version\" : \"\",\n"
      "\t\t\"need_upgrade\" : false,\n"
      "\t\t\"spend_time\" : 1234\n"
      "\t}\n"
      "}\n";
  EXPECT_EQ(install.m_folder.Read("config/upgradedetail.json"), expected);
  // process_time holds clock time in seconds, not a duration, so it is far above the small spend
  // times.
  EXPECT_GT(steps[0].process_time, 1700000000);
  // No temporary or extra file is left in the config folder after writing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(install.m_folder.Native("config")),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing but the report is left in the folder";
}

// After the first pass the list is 4000, 4001, 4002, 4003, 4999. Re-recording 4001 and 4002 drops
// their old entries and appends them after 4003, and 4999 moves to the end again. The total
// becomes 900 + 250 = 1150, because the replaced 100 no longer counts.
TEST(COpFileReport, SecondPassMovesEachCodeToItsLatestRecording) {
  CInstallFixture install;
  // The .keep file only makes the config folder exist.
  install.m_folder.Write("config/.keep", "");
  COpFile op;
  op.AddUpgradeStep(UpgradeStep_RunBegin, true, 0);
  op.AddUpgradeStep(UpgradeStep_ListDownload, true, 100);
  op.AddUpgradeStep(UpgradeStep_UpdateChoice, true, 0);
  op.AddUpgradeStep(UpgradeStep_PackageDownload, true, 900);
  ASSERT_TRUE(op.WriteUpgradeDetail(install.m_folder.Wide()));

  op.AddUpgradeStep(UpgradeStep_ListDownload, true, 250);
  op.AddUpgradeStep(UpgradeStep_UpdateChoice, false, 0);
  // The versions and need_upgrade fill the upgrade_info block.
  op.m_strTargetVersion = "121";
  op.m_strInstalledVersion = "120";
  op.m_bNeedUpgrade = true;
  ASSERT_TRUE(op.WriteUpgradeDetail(install.m_folder.Wide()));

  EXPECT_EQ(Codes(op), (std::vector<int>{4000, 4003, 4001, 4002, 4999}));
  EXPECT_EQ(op.m_nTotalSpendTime, 900 + 250);
  std::string report = install.m_folder.Read("config/upgradedetail.json");
  EXPECT_NE(report.find("\t\t\"after_upgrade_version\" : \"121\",\n\t\t\"before_upgrade_version\" : \"120\",\n"
                        "\t\t\"need_upgrade\" : true,\n\t\t\"spend_time\" : 1150\n"),
            std::string::npos)
      << report;
}

// Without a config folder, the write fails and does not create the folder.
TEST(COpFileReport, MissingConfigFolderFails) {
  CInstallFixture install;
  COpFile op;
  op.AddUpgradeStep(UpgradeStep_RunBegin, true, 0);
  EXPECT_FALSE(op.WriteUpgradeDetail(install.m_folder.Wide()));
  EXPECT_FALSE(install.m_folder.Exists("config"));
}
