// The upgrade permission request against the testbed's update service: the request's
// address, the reply's rules, and the comparison with the target's package list.
#include "CNet.h"
#include "UpgradePermission.h"
#include "updater/tests/PackFixture.h"

namespace {

using packtest::ListXml;
using packtest::PackFixture;
using Permission = PackFixture;

// Requests are counted against this path, while the reply is registered under the same path with a
// ".json" suffix.
const char kServicePath[] = "/api/User/PcUpgrade";

// Builds a reply body. `top` is spliced in verbatim before "Data", so a non-empty `top` must end
// with a comma, and passing "" leaves out Status entirely. `canUpgrade` goes in unquoted as a JSON
// literal. For example, Reply(Info("7.3.0")) gives
// {"Status":1,"Data":{"canUpgrade":true,"info":{...}}}.
std::string Reply(const std::string& info, const std::string& top = "\"Status\":1,", const char* canUpgrade = "true") {
  return "{" + top + "\"Data\":{\"canUpgrade\":" + canUpgrade + ",\"info\":{" + info + "}}}";
}

// Gives only the members of the info object, without braces. `more` is appended after the line
// member, so it must begin with a comma, as in ",\"isForceUpgrade\":1".
std::string Info(const std::string& versionName, const std::string& line = "release", const std::string& more = "") {
  return "\"appKey\":\"orb7\",\"versionName\":\"" + versionName + "\",\"line\":\"" + line + "\"" + more;
}

// A target list for version 7.3.0 with the given update id and sub id, holding one package. The
// cases expect the installed ids to be 120 and 3: 121/0 and 120/4 count as newer, while 120/3 and
// 119/9 do not.
std::string List(const std::string& id, const std::string& subId) {
  return ListXml("build_option=\"orb7_release\" VERSION_ID=\"7.3.0\" LIVEUPDATE_ID=\"" + id +
                     "\" LIVEUPDATE_SUB_ID=\"" + subId + "\"",
                 {{"orb7_full", 1000, "00112233445566778899aabbccddeeff", ""}});
}

TEST(PermissionVersions, ComparedNumberByNumber) {
  struct Case {
    const char* local;
    const char* server;
    bool newer;
  };
  // clang-format off
  const Case cases[] = {
      {"2.0.0", "1.10.0", true},  {"1.10.0", "2.0.0", false}, {"1.10.0", "1.9.9", true},
      {"7.2.1", "7.2.1", false},  {"7.2.10", "7.2.9", true},  {"7.3", "7.2.1", false},
      {"7.3.0.1", "7.2.1", false}, {"7.3.0.", "7.2.1", true}, {"7.3.", "7.2.1", false},
      {"", "7.2.1", false},       {"7.2.1", "stable", false}, {"8.0.0", "7.x.1", true},
      {"1..2", "1.0.1", true},    {"99999999999999999999.0.0", "1.0.0", true},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(IsLocalVersionNewer(c.local, c.server), c.newer) << c.local << " vs " << c.server;
}

// Builds the request address from a base, the name in lastuser.ini and the ownerId in
// USEROWNERID.ini. The expectations show several rules. One trailing slash of the base is dropped,
// while "//" keeps one. The braces around the owner id are stripped, and the result becomes
// deviceId. The name and the device id are percent-encoded as UTF-8, so "&line=gray" stays inside
// userId. An empty ownerId or an empty base yields an empty address.
TEST_F(Permission, RequestAddressWithEncodedValues) {
  struct Case {
    std::string base;
    std::string lastUser;  // empty: no lastuser.ini
    std::string ownerId;
    std::wstring url;  // empty: no request
  };
  // appKey, appVersionName and line come from the fixture's installed state, not from the case.
  const std::wstring query = L"/api/User/PcUpgrade?osType=pc&userId=";
  const std::wstring rest = L"&appKey=orb7&appVersionName=7.2.1&deviceId=0A1B-2C3D&line=release";
  const Case cases[] = {
      {"http://svc.example.test", "", "{0A1B-2C3D}", L"http://svc.example.test" + query + rest},
      {"http://svc.example.test/", "u1", "{0A1B-2C3D}", L"http://svc.example.test" + query + L"u1" + rest},
      {"http://svc.example.test//", "u1", "{0A1B-2C3D}", L"http://svc.example.test/" + query + L"u1" + rest},
      {"http://svc.example.test", "张 三&line=gray", "{0A1B-2C3D}",
       L"http://svc.example.test" + query + L"%E5%BC%A0%20%E4%B8%89%26line%3Dgray" + rest},
      {"http://svc.example.test", "u1", "{a#b?c}",
       L"http://svc.example.test" + query + L"u1&appKey=orb7&appVersionName=7.2.1&deviceId=a%23b%3Fc&line=release"},
      {"http://svc.example.test", "u1", "", L""},
      {"", "u1", "{0A1B-2C3D}", L""},
  };
  for (const Case& c : cases) {
    // Removed before every case so a name from the previous case cannot carry over; an empty
    // lastUser then means the file is absent and userId is empty.
    RemoveInst("config/user/lastuser.ini");
    if (!c.lastUser.empty()) WriteInst("config/user/lastuser.ini", "[config]\r\nname=" + c.lastUser + "\r\n");
    // Written in every case, even when empty; the empty value is what must produce no address.
    WriteInst("USEROWNERID.ini", "[config]\r\nownerId=" + c.ownerId + "\r\n");
    EXPECT_EQ(m_work->m_opFile.UrlFmtParam(win32::Utf8ToWide(c.base)), c.url) << c.base << " " << c.lastUser;
  }
  // The empty-ownerId case is expected to log this error, naming deviceId as the empty parameter.
  EXPECT_TRUE(Logged("[ERROR] [COpFile::UrlFmtParam] UrlFmtParam: itMap.first=deviceId,itMap.second.IsEmpty()"));
}

// Each case serves one reply and, optionally, a list, then runs RequestUpgrade. It checks the
// return value, the target folder, CONFIG_SYSTEM_VISIT_SUCC, a log line, the check interval and
// the force flag. A reply that fails to arrive or parse, or that carries a Status other than 1,
// still returns true but clears the target and records FALSE. In these cases only a refusal, or a
// list whose ids are not newer, returns false.
TEST_F(Permission, RepliesAndTheTargetList) {
  struct Case {
    const char* what;
    std::string reply;
    std::string listPath;  // where the target's list is served; empty: none
    std::string list;
    bool result;
    std::wstring target;
    const wchar_t* visited;
    const char* logged;
    // Only a refusing reply with CacheExpire 30 changes this; CacheExpire 0 and -5 leave the
    // default of 20.
    int interval = 20;  // the server check interval afterwards
    bool forced = false;
  };
  // The list path for 7.3.0 on the release line, served by most cases.
  const std::string release = "/packs/orb7/7.3.0/release/servicepacksNum.xml";
  // Among the cases, a boolean Status is accepted like 1. Control characters in versionName or
  // downloadPath reject the whole reply. A stable version fetches force_servicepack.xml on the
  // release line even when gray was sent. A server version below the installed 7.2.1 is replaced
  // by the local one. A granted downloadPath moves the list fetch to that base.
  const Case cases[] = {
      {"status 0", Reply(Info("7.3.0"), "\"Status\":0,\"Message\":\"停用\","), release, List("121", "0"), true, L"",
       L"FALSE", " json status!=1.status=0,msg=停用"},
      {"status missing", Reply(Info("7.3.0"), ""), release, List("121", "0"), true, L"", L"FALSE", "status=0,msg="},
      {"status not a number", Reply(Info("7.3.0"), "\"Status\":\"abc\","), release, List("121", "0"), true, L"",
       L"FALSE", "json field [Status]"},
      {"status as boolean", Reply(Info("7.3.0"), "\"Status\":true,"), release, List("121", "0"), true,
       L"orb7/7.3.0/release", L"TRUE", "LIVEUPDATE_ID=121"},
      {"no Data", "{\"Status\":1}", release, List("121", "0"), true, L"", L"FALSE", " json missing [Data] field."},
      {"no info", "{\"Status\":1,\"Data\":{\"canUpgrade\":true}}", release, List("121", "0"), true, L"", L"FALSE",
       " json missing [info] field."},
      {"Data not an object", "{\"Status\":1,\"Data\":[1]}", release, List("121", "0"), true, L"", L"FALSE",
       "Parse Response Data 失败!"},
      {"empty appKey", Reply("\"appKey\":\"\",\"versionName\":\"7.3.0\",\"line\":\"release\""), release,
       List("121", "0"), true, L"", L"FALSE", "Parse Response Data 失败!"},
      {"not JSON", "<html>busy</html>", release, List("121", "0"), true, L"", L"FALSE", "Json Parse 失败!"},
      {"root not an object", "[1,2]", release, List("121", "0"), true, L"", L"FALSE", " root is not an object."},
      {"invalid UTF-8", Reply(Info("7.3.0"), "\"Status\":1,\"Message\":\"\xff\xfe\","), release, List("121", "0"), true,
       L"", L"FALSE", " reply is not valid UTF-8."},
      {"empty reply", "", release, List("121", "0"), true, L"", L"FALSE", "升级许可请求失败!"},
      {"nested deeper than the reader follows", std::string(1001, '[') + std::string(1001, ']'), release,
       List("121", "0"), true, L"", L"FALSE", "Json Parse 失败!"},
      {"version with a line break", Reply(Info("7.3.0\\r\\n[added]\\r\\nx=1")), release, List("121", "0"), true, L"",
       L"FALSE", " json field [versionName] 含有控制字符."},
      {"download path with a line break", Reply(Info("7.3.0", "release", ",\"downloadPath\":\"http://x\\n\"")), release,
       List("121", "0"), true, L"", L"FALSE", " json field [downloadPath] 含有控制字符."},
      {"not allowed", Reply(Info("7.3.0"), "\"Status\":1,\"CacheExpire\":30,", "false"), release, List("121", "0"),
       false, L"before", L"TRUE", "请求许可:不予升级!", 30},
      {"newer id", Reply(Info("7.3.0"), "\"Status\":1,\"CacheExpire\":0,"), release, List("121", "0"), true,
       L"orb7/7.3.0/release", L"TRUE", "目录【orb7/7.3.0/release】获取到更新信息:VERSION_ID=7.3.0,LIVEUPDATE_ID=121"},
      {"forced, negative interval",
       Reply(Info("7.3.0", "release", ",\"isForceUpgrade\":1"), "\"Status\":1,\"CacheExpire\":-5,"), release,
       List("121", "0"), true, L"orb7/7.3.0/release", L"TRUE", "force:true", 20, true},
      {"same ids", Reply(Info("7.3.0")), release, List("120", "3"), false, L"orb7/7.3.0/release", L"TRUE",
       "版本为最新版本，无需更新."},
      {"greater sub id", Reply(Info("7.3.0")), release, List("120", "4"), true, L"orb7/7.3.0/release", L"TRUE",
       "LIVEUPDATE_ID=120"},
      {"smaller id", Reply(Info("7.3.0")), release, List("119", "9"), false, L"orb7/7.3.0/release", L"TRUE",
       "版本为最新版本，无需更新."},
      {"stable line, smaller id", Reply(Info("stable", "gray")), "/packs/orb7/stable/release/force_servicepack.xml",
       List("110", "0"), true, L"orb7/stable/release", L"TRUE", "稳定版强制改为release"},
      {"stable line, same ids", Reply(Info("stable", "release")), "/packs/orb7/stable/release/force_servicepack.xml",
       List("120", "3"), false, L"orb7/stable/release", L"TRUE", "版本为最新版本，无需更新."},
      {"installed version newer", Reply(Info("7.1.9")), "/packs/orb7/7.2.1/release/servicepacksNum.xml",
       List("121", "0"), true, L"orb7/7.2.1/release", L"TRUE",
       "本地版本号大于服务端返回的版本号,用本地版本号 7.1.9->7.2.1"},
      {"two-number version kept", Reply(Info("7.1")), "/packs/orb7/7.1/release/servicepacksNum.xml", List("121", "0"),
       true, L"orb7/7.1/release", L"TRUE", "LIVEUPDATE_ID=121"},
      {"granted download path", Reply(Info("7.3.0", "release", ",\"downloadPath\":\"" + Url("/granted") + "\"")),
       "/granted/orb7/7.3.0/release/servicepacksNum.xml", List("121", "0"), true, L"orb7/7.3.0/release", L"TRUE",
       "LIVEUPDATE_ID=121"},
      {"list missing", Reply(Info("7.3.0")), "", "", true, L"", L"TRUE", "下载xml失败!"},
      {"list unreadable", Reply(Info("7.3.0")), release, "<ServicePacksNum", true, L"", L"TRUE", "解析xml失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without removing the served files, the "list missing" case would find a list served by an
    // earlier case.
    std::filesystem::remove_all(m_root + "/srv");
    RemoveInst("config/liveupdatecfg_ex.ini");
    ClearLog();
    // A fresh work object per case, so the interval and force flag set by one case cannot leak
    // into the next.
    NewWork();
    Serve("/api/User/PcUpgrade.json", c.reply);
    if (!c.listPath.empty()) Serve(c.listPath, c.list);

    CNet net;
    std::wstring target = L"before";
    // The target starts as "before" so a cleared target (L"") can be told apart from one left
    // untouched, which only the refusal does.
    EXPECT_EQ(m_work->RequestUpgrade(net, WideUrl(""), target, ListPath()), c.result);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(CfgEx(L"LIVEUPDATE_CFG", L"CONFIG_SYSTEM_VISIT_SUCC"), c.visited);
    EXPECT_TRUE(Logged(c.logged)) << Log();
    EXPECT_EQ(m_work->m_opFile.m_nServerCheckMinutes, c.interval);
    EXPECT_EQ(m_work->m_bForceUpgrade, c.forced);
    // No case may create an "added" section in the config. This guards the case whose versionName
    // carries "\r\n[added]\r\nx=1".
    EXPECT_EQ(CfgEx(L"added", L"x"), L"");
  }
}

// A reply of any length is bounded: beyond 1 MiB the request fails, and only the start of
// a reply reaches the log.
TEST_F(Permission, LongRepliesAreBoundedAndLoggedCut) {
  struct Case {
    const char* what;
    std::string reply;
    const char* logged;
  };
  // The 100 KB refusal stays under the limit and fails on its Status. 2 << 20 spaces is 2 MiB,
  // twice the 1048576 bytes named in the log.
  const Case cases[] = {
      {"refused reply of 100 KB",
       Reply(Info("7.3.0"), "\"Status\":0,\"Message\":\"" + std::string(100000, 'm') + "\","),
       "Parse Response Data 失败!"},
      {"reply past 1 MiB", std::string(2 << 20, ' '), "回复超出大小上限:1048576字节"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveInst("config/liveupdatecfg_ex.ini");
    ClearLog();
    NewWork();
    Serve("/api/User/PcUpgrade.json", c.reply);
    CNet net;
    std::wstring target = L"before";
    EXPECT_TRUE(m_work->RequestUpgrade(net, WideUrl(""), target, ListPath()));
    EXPECT_EQ(target, L"");
    EXPECT_EQ(CfgEx(L"LIVEUPDATE_CFG", L"CONFIG_SYSTEM_VISIT_SUCC"), L"FALSE");
    // Only the start of the log is printed on failure, since it may hold a 100 KB message.
    EXPECT_TRUE(Logged(c.logged)) << Log().substr(0, 2000);
    const std::string log = Log();
    const size_t received = log.find("升级许可收到数据:");
    ASSERT_NE(received, std::string::npos);
    // The line from its prefix to the next CRLF must be under 1000 characters, although the reply
    // is far longer. If no CRLF follows, npos minus the offset is huge and the check fails.
    EXPECT_LT(log.find("\r\n", received) - received, 1000u) << "the received line is cut";
  }
}

TEST_F(Permission, GrantedPathAndVersionAreKept) {
  Serve("/api/User/PcUpgrade.json", Reply(Info("7.3.0", "release", ",\"downloadPath\":\"" + Url("/granted") + "\"")));
  Serve("/granted/orb7/7.3.0/release/servicepacksNum.xml", List("121", "0"));
  CNet net;
  std::wstring target;
  // The trailing slash of the base is dropped as in the address test, so the request still goes to
  // kServicePath.
  ASSERT_TRUE(m_work->RequestUpgrade(net, WideUrl("/"), target, ListPath()));
  EXPECT_EQ(m_work->m_opFile.m_strGrantedDownloadPath, WideUrl("/granted"));
  EXPECT_EQ(CfgEx(L"LIVEUPDATE_CFG", L"CONFIG_SYSTEM_UPDATE_VERSION"), L"7.3.0");
  // With a granted path stored, the packs base is built from it rather than from the service base.
  EXPECT_EQ(m_work->m_opFile.ChoosePacksBaseUrl(target), WideUrl("/granted") + L"/orb7/7.3.0/release");

  const auto asked = Requests(kServicePath, 1);
  ASSERT_EQ(asked.size(), 1u);
  // No lastuser.ini exists here, so userId goes out empty.
  EXPECT_EQ(asked[0]["query"].asString(),
            "osType=pc&userId=&appKey=orb7&appVersionName=7.2.1&deviceId=0A1B-2C3D&line=release");
}

// A failed request is final for the pass: asked once, and an https address is never tried
// again over plain http.
TEST_F(Permission, FailedRequestsAreAskedOnce) {
  struct Case {
    const char* what;
    std::string serviceBase;
    size_t requestsSeen;
  };
  // The testbed port speaks plain HTTP, so the TLS handshake fails and the server records no
  // request at all.
  const std::string httpsBase = "https://127.0.0.1:" + std::to_string(m_server->Port());
  const Case cases[] = {
      {"status 500 over http", Url(""), 1},
      {"https to a plain http service", httpsBase, 0},
  };
  Serve("/api/User/PcUpgrade.json", Reply(Info("7.3.0")));
  // The script answers 500 on the service path for every request, overriding the served reply.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/api/User/PcUpgrade","status":500}]})"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Requests accumulate on the one server across cases, so each case counts only those added
    // after this point.
    const size_t before = Requests(kServicePath).size();
    NewWork();
    CNet net;
    std::wstring target = L"before";
    EXPECT_TRUE(m_work->RequestUpgrade(net, win32::Utf8ToWide(c.serviceBase), target, ListPath()));
    EXPECT_EQ(target, L"");
    EXPECT_EQ(CfgEx(L"LIVEUPDATE_CFG", L"CONFIG_SYSTEM_VISIT_SUCC"), L"FALSE");
    EXPECT_EQ(Requests(kServicePath, before + c.requestsSeen).size() - before, c.requestsSeen);
    // Neither failure may fall back from https to http.
    EXPECT_EQ(Log().find("https->http"), std::string::npos);
  }
}

// "True" exactly skips the request, leaving the target and the config value untouched. "TRUE" is
// not recognised, so the request proceeds. An empty ownerId then gives an empty address, which
// clears the target and records FALSE.
TEST_F(Permission, NoRequestWhenSkippedOrIncomplete) {
  struct Case {
    const char* what;
    std::function<void()> layout;
    std::wstring target;
    const wchar_t* visited;
    const char* logged;
  };
  const Case cases[] = {
      {"skipped for internal tests",
       [this] { WriteInst("InternalDownloadURL.ini", "[DownloadURL]\r\nSkipConfigSys=True\r\n"); }, L"before", L"",
       "[ERROR] [CUpdateDlg::RequestUpgrade] 内部测试功能:跳过升级许可请求."},
      {"skip text is case-sensitive",
       [this] {
         WriteInst("InternalDownloadURL.ini", "[DownloadURL]\r\nSkipConfigSys=TRUE\r\n");
         // An empty ownerId makes UrlFmtParam return an empty address, so this case sends nothing
         // either.
         WriteInst("USEROWNERID.ini", "[config]\r\nownerId=\r\n");
       },
       L"", L"FALSE", "[ERROR] [CUpdateDlg::RequestUpgrade] 升级许可参数不足，下次查询!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.layout();
    NewWork();
    CNet net;
    std::wstring target = L"before";
    EXPECT_TRUE(m_work->RequestUpgrade(net, WideUrl(""), target, ListPath()));
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(CfgEx(L"LIVEUPDATE_CFG", L"CONFIG_SYSTEM_VISIT_SUCC"), c.visited);
    EXPECT_TRUE(Logged(c.logged)) << Log();
  }
  // Checked once after both cases: the service saw no request at all.
  EXPECT_TRUE(Requests(kServicePath).empty());
}

}  // namespace
