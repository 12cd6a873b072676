// The remote switch files of the user's template: where they are looked for, how
// commonConfig.view.txt becomes switches, and where request_http_url.view.txt points.
#include <json/json.h>

#include "updater/tests/RemoteFixture.h"

namespace {

using remotetest::RemoteFixture;
using RemoteSwitches = RemoteFixture;

TEST_F(RemoteSwitches, TemplateFolderOfTheLastUser) {
  struct Case {
    std::function<void()> layout;
    bool tradeOnly;
    std::wstring folder;  // below the installation folder
  };
  const Case cases[] = {
      {[this] { LastUserWithTemplate("T1"); }, false, L"\\config\\Template\\T1\\"},
      {[this] { LastUserWithTemplate(""); }, false, L"\\config\\Template\\free\\"},
      {[this] { Write("config/user/lastuser.ini", "[config]\nname=\n"); }, false, L"\\config\\Template\\free\\"},
      {[this] { Write("config/template/path.ini", "[default]\nmainpage=a\\b\\Pro\n"); }, false,
       L"\\config\\Template\\Pro\\"},
      {[this] { Write("config/template/path.ini", "[default]\nmainpage=Lite\n"); }, false,
       L"\\config\\Template\\Lite\\"},
      {[this] { LastUserWithTemplate("T1"); }, true, L"\\tradeConfig\\"},
  };
  for (const Case& c : cases) {
    // Removes config between rows, so one row's user or path.ini files do not affect the next.
    std::filesystem::remove_all(m_dir + "/config");
    c.layout();
    m_op.m_bTradeOnly = c.tradeOnly;
    EXPECT_EQ(m_op.GetTemplateConfigDir(), InstallDir() + c.folder);
  }
}

TEST_F(RemoteSwitches, CommonConfigBecomesOneMapInDocumentOrder) {
  LastUserWithTemplate("T1");
  // Opens with a UTF-8 BOM and a // comment line, which this reader accepts. Groups are read in
  // document order, zeta before alpha, so alpha's true overrides zeta's false even though alpha
  // sorts first. Entries that are not objects, the key [1] and the group that is not an array are
  // skipped. A number key becomes its text "12", a missing key becomes "", and a missing value
  // becomes null.
  Write("config/Template/T1/commonConfig.view.txt",
        "\xEF\xBB\xBF// switches of the installation\n"
        "{\"keyValueConfig\": {\n"
        "  \"zeta\": [{\"key\": \"SwitchToOldUpdateLogic\", \"value\": false}, {\"key\": \"NotXPSysUseNewCef\", "
        "\"value\": 30}],\n"
        "  \"alpha\": [{\"key\": \"SwitchToOldUpdateLogic\", \"value\": true}, \"not an object\", {\"value\": 1},\n"
        "             {\"key\": 12, \"value\": \"twelve\"}, {\"key\": \"noValue\"}, {\"key\": [1], \"value\": 2}],\n"
        "  \"notAnArray\": {\"key\": \"x\", \"value\": 1}\n"
        "}}\n");
  std::map<std::string, Json::Value> switches;
  ASSERT_TRUE(m_op.GetRemoteSwitchMap(switches));
  // The five keys: SwitchToOldUpdateLogic, NotXPSysUseNewCef, "", "12" and noValue.
  EXPECT_EQ(switches.size(), 5u);
  EXPECT_EQ(switches["SwitchToOldUpdateLogic"], Json::Value(true));  // the later group wins
  EXPECT_EQ(switches["NotXPSysUseNewCef"], Json::Value(30));
  EXPECT_EQ(switches[""], Json::Value(1));
  EXPECT_EQ(switches["12"], Json::Value("twelve"));
  EXPECT_TRUE(switches.at("noValue").isNull());
  EXPECT_EQ(switches.count("x"), 0u);
  EXPECT_NE(Log().find("[INFO] [COpFile::GetRemoteSwitchMap] 远程配置文件解析成功:"), std::string::npos);
  EXPECT_TRUE(m_op.IsSwitchToOldUpdateLogic());
  EXPECT_NE(Log().find("远程配置 SwitchToOldUpdateLogic=开启"), std::string::npos);
}

TEST_F(RemoteSwitches, OldUpdateLogicOnlyForTheBooleanTrue) {
  struct Case {
    const char* content;  // of commonConfig.view.txt; nullptr: no file
    bool on;
    const char* logged;
  };
  // Logged when the map was read but the switch is missing or not a boolean; both the string
  // "true" and the number 1 land here, so only the boolean true turns it on.
  const char* kFormatError =
      "[ERROR] [COpFile::IsSwitchToOldUpdateLogic] 远程配置 SwitchToOldUpdateLogic 不存在或格式错误,默认不开启";
  // Logged when no map can be had: keyValueConfig given as an array, truncated JSON, or the
  // 500000-deep file.
  const char* kNoMap = "[ERROR] [COpFile::IsSwitchToOldUpdateLogic] 获取远程配置失败";
  // Nested far beyond any real file: malformed, never the end of the thread's stack.
  const std::string deepFile = std::string(500000, '[') + std::string(500000, ']');
  // Well-formed, but its second entry nests 5000 arrays: the whole map is rejected as too deep, so
  // the earlier true is never seen and the result is false.
  const std::string deepValue = R"({"keyValueConfig":{"g":[{"key":"SwitchToOldUpdateLogic","value":true},)"
                                R"({"key":"x","value":)" +
                                std::string(5000, '[') + std::string(5000, ']') + "}]}}";
  // clang-format off
  const Case cases[] = {
      {deepFile.c_str(), false, kNoMap},
      {deepValue.c_str(), false, "[ERROR] [COpFile::GetRemoteSwitchMap] 远程配置文件嵌套过深:"},
      {R"({"keyValueConfig":{"g":[{"key":"SwitchToOldUpdateLogic","value":true}]}})", true, "SwitchToOldUpdateLogic=开启"},
      {R"({"keyValueConfig":{"g":[{"key":"SwitchToOldUpdateLogic","value":false}]}})", false, "SwitchToOldUpdateLogic=关闭"},
      {R"({"keyValueConfig":{"g":[{"key":"SwitchToOldUpdateLogic","value":"true"}]}})", false, kFormatError},
      {R"({"keyValueConfig":{"g":[{"key":"SwitchToOldUpdateLogic","value":1}]}})", false, kFormatError},
      {R"({"keyValueConfig":{"g":[{"key":"Other","value":true}]}})", false, kFormatError},
      {R"({"keyValueConfig":[{"key":"SwitchToOldUpdateLogic","value":true}]})", false, kNoMap},
      {R"({"keyValueConfig":{"g":[{"key":"SwitchToOldUpdateLogic","value":true}]})", false, kNoMap},
      {"", false, "[ERROR] [COpFile::GetRemoteSwitchMap] 远程配置文件内容为空:"},
      {nullptr, false, "[ERROR] [COpFile::GetRemoteSwitchMap] 远程配置文件不存在:"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each row starts without tradeConfig and without a log, so the log search finds only this
    // row's line.
    std::filesystem::remove_all(m_dir + "/tradeConfig");
    std::filesystem::remove(m_dir + "/Logs/ferrowin.log");
    // Trade-only, so the file is read from tradeConfig/commonConfig.view.txt and no user files are
    // needed.
    m_op.m_bTradeOnly = true;
    if (c.content) Write("tradeConfig/commonConfig.view.txt", c.content);
    EXPECT_EQ(m_op.IsSwitchToOldUpdateLogic(), c.on) << (c.content ? c.content : "(no file)");
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
  }
}

TEST_F(RemoteSwitches, AFailedReadLeavesTheMapAsItWas) {
  LastUserWithTemplate("T1");
  Write("config/Template/T1/commonConfig.view.txt", "{not json");
  // Preloaded with "kept": a failed parse returns false and neither clears nor fills the map.
  std::map<std::string, Json::Value> switches{{"kept", Json::Value(1)}};
  EXPECT_FALSE(m_op.GetRemoteSwitchMap(switches));
  EXPECT_EQ(switches.size(), 1u);
  EXPECT_EQ(Log().find("GetRemoteSwitchMap"), std::string::npos);  // a parse error is not logged
}

TEST_F(RemoteSwitches, RemoteControlAddressOfTheTemplate) {
  const std::string good =
      "\xEF\xBB\xBF{\"groups\":[{\"items\":[{\"key\":\"other\",\"url\":\"http://a\"}]},{\"name\":\"no items\"},"
      "{\"items\":[{\"key\":1},{\"key\":\"config_switch\",\"url\":\"http://remote.example.test/"
      "RemoteControlConfig.xml\"},"
      "{\"key\":\"config_switch\",\"url\":\"http://second\"},"
      "{\"key\":\"tradeconfig_switch\",\"url\":\"http://trade.example.test/RemoteControlConfig.xml\"}]}]}";
  struct Case {
    std::string content;
    std::string templateName;
    bool tradeOnly;
    std::wstring url;
  };
  // Sentinel: GetConfigSwitchUrl leaves url as it was whenever it finds no address.
  const std::wstring unchanged = L"unchanged";
  // Failing rows: no template, where the file written into free is not found; a number url; a
  // leading comment, which is rejected here unlike in commonConfig; groups as an object; empty
  // content; a 500000-deep nesting.
  const Case cases[] = {
      {good, "T1", false, L"http://remote.example.test/RemoteControlConfig.xml"},
      {good, "T1", true, L"http://trade.example.test/RemoteControlConfig.xml"},
      {good, "", false, unchanged},  // no template: no "free" fallback here
      {R"({"groups":[{"items":[{"key":"config_switch","url":5}]}]})", "T1", false, unchanged},
      {"// comment\n" + good, "T1", false, unchanged},  // strict syntax
      {R"({"groups":{"items":[]}})", "T1", false, unchanged},
      {"", "T1", false, unchanged},
      {std::string(500000, '[') + std::string(500000, ']'), "T1", false, unchanged},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(m_dir + "/config");
    std::filesystem::remove_all(m_dir + "/tradeConfig");
    LastUserWithTemplate(c.templateName);
    // Puts the file where each row's lookup would find it; for an empty template it goes into
    // free, which shows that no fallback reads it.
    Write(c.tradeOnly ? "tradeConfig/request_http_url.view.txt"
                      : "config/Template/" + (c.templateName.empty() ? std::string("free") : c.templateName) +
                            "/request_http_url.view.txt",
          c.content);
    std::wstring url = unchanged;
    m_op.GetConfigSwitchUrl(c.tradeOnly, url);
    EXPECT_EQ(url, c.url) << c.content;
  }
}

}  // namespace
