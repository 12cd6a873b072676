// The trade client's skin set-up against the skin library: kept values and the noted calls.
#include <gtest/gtest.h>

#include "testsupport/HostProgram.h"

using namespace testsupport;

TEST(SkinKit, ResourcePathAndSkinModeAreKeptAndTheCallsNoted) {
  CProgramFolder folder;
  std::string host = folder.Install("skinkit_host", "trade client/dealhost.exe");
  RunResult run = RunProgram(host, {});
  ASSERT_EQ(run.code, 0);

  // The instance path ends with a separator, so the skin folder lies inside the program folder.
  std::string skin = folder.Native("trade client/DuilibSkin");
  EXPECT_EQ(run.output, skin + "\n1\n1\n");

  std::vector<Json::Value> calls = ReadJsonLines(folder.Native("trade client/Logs/outside-calls.jsonl"));
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0]["call"].asString(), "CPaintManagerUI::GetInstancePath");
  EXPECT_EQ(calls[0]["args"]["result"].asString(), folder.Native("trade client/"));
  EXPECT_EQ(calls[1]["call"].asString(), "CPaintManagerUI::SetResourcePath");
  EXPECT_EQ(calls[1]["args"]["path"].asString(), skin);
  EXPECT_EQ(calls[2]["call"].asString(), "CUIPaletteManager::GetInstance");
  EXPECT_EQ(calls[2]["args"]["kind"].asInt(), 1);
  EXPECT_EQ(calls[3]["call"].asString(), "CUIPaletteManager::SetSkinMode");
  EXPECT_EQ(calls[3]["args"]["mode"].asInt(), 1);
  EXPECT_FALSE(calls[3]["args"]["repaint"].asBool());
  EXPECT_FALSE(calls[3]["args"]["notify"].asBool());
  for (const Json::Value& call : calls) EXPECT_EQ(call["library"].asString(), "SkinKit");
}
