// CNet against the testbed server over real sockets: texts, files, failures, resume,
// progress posts, cancel and stalls.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CNet.h"
#include "UpdateMessages.h"
#include "testbed/server/TestCertificates.h"
#include "updater/tests/NetFixture.h"

namespace {

using nettest::NetFixture;

using CNetTransfer = NetFixture;

// A stalled transfer is given up after a second rather than five.
const NetTimeouts kQuickToGiveUp{5, 1, 5};

TEST_F(CNetTransfer, GetReturnsTheBodyAndFollowsRedirects) {
  MakeDataFile("answer.json", 0);
  // MakeDataFile creates the file and its folder; the JSON text then replaces its content.
  std::ofstream(m_dir + "/data/answer.json") << R"({"Status":1,"Message":"好"})";
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/moved","status":302,"location":"/answer.json"}]})"));
  CNet net;
  for (const char* path : {"/answer.json", "/moved"}) {
    // Starting from "old" shows the body is replaced, not appended to.
    std::string body = "old";
    ASSERT_TRUE(net.RequestVersion(Url(path), body)) << path;
    EXPECT_EQ(body, R"({"Status":1,"Message":"好"})") << path;
  }
}

TEST_F(CNetTransfer, DownloadWritesTheFileAndFollowsRedirects) {
  const std::string content = MakeDataFile("packs/full.zip", 300000);
  // Only /old.zip is scripted; every other path is served from the data folder.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/old.zip","status":301,"location":"/packs/full.zip"}]})"));
  CNet net;
  for (const char* path : {"/packs/full.zip", "/old.zip"}) {
    bool resume = false;
    // Both passes write the same local file, and the equality check shows the second one truncates
    // rather than appends.
    ASSERT_TRUE(net.Download(Url(path), L"", Local("got.zip"), nullptr, 0, resume, nullptr)) << path;
    EXPECT_EQ(LocalContent("got.zip"), content) << path;
  }
  EXPECT_TRUE(Posts().empty());  // no window, no posts

  // A fresh download's posts rise from above 0 to 100, each a new value.
  bool resume = false;
  ASSERT_TRUE(WithProgress([&] {
    return net.Download(Url("/packs/full.zip"), L"", Local("got.zip"), Window(), WM_UPDATE_PROGRESS, resume, nullptr);
  }));
  const auto posts = Posts();
  ASSERT_FALSE(posts.empty());
  // The first post is already above 0, the posts rise strictly, and the last is 100.
  EXPECT_GT(posts.front().wParam, 0u);
  for (size_t i = 1; i < posts.size(); ++i) EXPECT_GT(posts[i].wParam, posts[i - 1].wParam);
  EXPECT_EQ(posts.back().wParam, 100u);
}

TEST_F(CNetTransfer, HttpFailuresAreReportedWithTheirStatus) {
  MakeDataFile("busy.zip", 1000);
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[
    {"path":"/busy.zip","status":503},{"path":"/denied","status":403}]})"));
  struct Case {
    const char* path;
    int status;
  };
  // /missing.zip has no rule and gets the server's own 404.
  for (const Case& c : {Case{"/missing.zip", 404}, Case{"/busy.zip", 503}, Case{"/denied", 403}}) {
    CNet net;
    // A failed request leaves the caller's body untouched.
    std::string body = "kept";
    EXPECT_FALSE(net.RequestVersion(Url(c.path), body)) << c.path;
    EXPECT_EQ(body, "kept");
    // LastHttpStatus holds the status of the most recent transfer, checked after each of the two
    // calls.
    EXPECT_EQ(net.LastHttpStatus(), c.status);
    bool resume = false;
    EXPECT_FALSE(net.Download(Url(c.path), L"", Local("x.zip"), nullptr, 0, resume, nullptr));
    EXPECT_EQ(net.LastHttpStatus(), c.status);
    const std::string status = std::to_string(c.status);
    // libcurl's code 22 is its HTTP-error result; the HTTP status follows the comma.
    EXPECT_NE(
        Log().find("[WARN] [CNet::RequestVersion] RequestVersion curl_easy_perform code:22,curl_response:" + status),
        std::string::npos);
    EXPECT_NE(Log().find("[WARN] [CNet::Download] curl_easy_perform返回码:22," + status), std::string::npos);
  }
  CNet net;
  std::string body;
  // Port 1 has no listener, so no HTTP status arrives and LastHttpStatus reads 0.
  EXPECT_FALSE(net.RequestVersion(L"http://127.0.0.1:1/x", body));  // nobody listens
  EXPECT_EQ(net.LastHttpStatus(), 0);
}

TEST_F(CNetTransfer, ResumeAfterACutConnectionGivesTheWholeFile) {
  const std::string content = MakeDataFile("packs/p1.zip", 1000000);
  // "times":1 cuts only the first request, after 300000 bytes, so the resumed request below is
  // served whole.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/packs/p1.zip","times":1,"cut_after":300000}]})"));
  CNet net;
  bool resume = false;
  EXPECT_FALSE(WithProgress([&] {
    return net.Download(Url("/packs/p1.zip"), L"", Local("p1.zip"), Window(), WM_UPDATE_PROGRESS, resume, nullptr);
  }));
  const size_t kept = LocalContent("p1.zip").size();
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, content.size());
  // Whatever arrived before the cut stays on disk as an exact prefix of the content.
  EXPECT_EQ(LocalContent("p1.zip"), content.substr(0, kept));
  // Posts from the failed attempt are cleared so the checks below see only the resumed one.
  m_progress.Clear();

  resume = true;
  ASSERT_TRUE(WithProgress([&] {
    return net.Download(Url("/packs/p1.zip"), L"", Local("p1.zip"), Window(), WM_UPDATE_PROGRESS, resume, nullptr);
  }));
  // resume stays true when the partial file was actually continued.
  EXPECT_TRUE(resume);
  EXPECT_EQ(LocalContent("p1.zip"), content);

  // Progress counts the bytes kept: every post is at least their share, none repeats the
  // one before, and the last says 100.
  const auto posts = Posts();
  ASSERT_FALSE(posts.empty());
  // For example, 300000 bytes kept of 1000000 gives 30, so no post of the resumed transfer may
  // fall below 30.
  const int keptPercent = static_cast<int>(kept * 100 / content.size());
  for (size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ(posts[i].window, Window());
    EXPECT_EQ(posts[i].message, WM_UPDATE_PROGRESS);
    EXPECT_EQ(posts[i].lParam, 1);
    EXPECT_GE(static_cast<int>(posts[i].wParam), keptPercent);
    EXPECT_LE(posts[i].wParam, 100u);
    if (i > 0) {
      EXPECT_NE(posts[i].wParam, posts[i - 1].wParam);
    }
  }
  EXPECT_EQ(posts.back().wParam, 100u);

  const auto requests = m_server->LogLines();
  // Requests in order: [0] the cut GET, [1] a HEAD probe for range support, [2] the GET for the
  // rest. Its Range header starts exactly at the kept size.
  ASSERT_GE(requests.size(), 3u);
  EXPECT_NE(requests[1].find("\"method\":\"HEAD\""), std::string::npos) << requests[1];
  EXPECT_NE(requests[2].find("\"range\":\"bytes=" + std::to_string(kept) + "-\""), std::string::npos) << requests[2];
}

TEST_F(CNetTransfer, ResumeStartsOverWhenRangesAreNotOffered) {
  const std::string content = MakeDataFile("packs/p2.zip", 200000);
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/packs/p2.zip","no_ranges":true}]})"));
  // A 5000-byte partial file of 'x' bytes that must not survive.
  std::ofstream(m_dir + "/p2.zip", std::ios::binary) << std::string(5000, 'x');
  CNet net;
  bool resume = true;
  ASSERT_TRUE(net.Download(Url("/packs/p2.zip"), L"", Local("p2.zip"), nullptr, 0, resume, nullptr));
  // Without range support CNet sets resume to false and fetches the whole file, overwriting the
  // 'x' bytes.
  EXPECT_FALSE(resume);
  EXPECT_EQ(LocalContent("p2.zip"), content);

  // A missing file cannot be resumed either.
  resume = true;
  ASSERT_TRUE(net.Download(Url("/packs/p2.zip"), L"", Local("new.zip"), nullptr, 0, resume, nullptr));
  EXPECT_FALSE(resume);
  EXPECT_EQ(LocalContent("new.zip"), content);
}

TEST_F(CNetTransfer, RangeProbeReadsAcceptRangesWithoutRegardToCase) {
  MakeDataFile("r.bin", 10);
  struct Case {
    const char* rule;
    bool supported;
  };
  // The default rule offers ranges. "BYTES" under a lower-case header name still counts. "none",
  // no ranges at all and a 404 all count as no support.
  const Case cases[] = {
      {R"({"path":"/r.bin"})", true},
      {R"({"path":"/r.bin","headers":{"accept-ranges":"BYTES"}})", true},
      {R"({"path":"/r.bin","headers":{"Accept-Ranges":"none"}})", false},
      {R"({"path":"/r.bin","no_ranges":true})", false},
      {R"({"path":"/r.bin","status":404})", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(m_server->SetScript(std::string(R"({"rules":[)") + c.rule + "]}"));
    // A fresh CNet per case, so no probe result carries over.
    CNet net;
    EXPECT_EQ(net.IsRangeSupported(Url("/r.bin"), L""), c.supported) << c.rule;
  }
}

TEST_F(CNetTransfer, HostHeaderReachesTheServer) {
  const std::string content = MakeDataFile("packs/h.zip", 1000);
  CNet net;
  bool resume = false;
  ASSERT_TRUE(
      net.Download(Url("/packs/h.zip"), L"packs.example.test:8080", Local("h.zip"), nullptr, 0, resume, nullptr));
  EXPECT_EQ(LocalContent("h.zip"), content);
  const auto requests = m_server->LogLines();
  // Exactly one request: without resume no HEAD probe is sent, and the given Host header replaces
  // the address's own.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("\"host\":\"packs.example.test:8080\""), std::string::npos) << requests[0];
}

TEST_F(CNetTransfer, CancelStopsTheTransferAndKeepsWhatArrived) {
  const std::string content = MakeDataFile("packs/big.zip", 4000000);
  // At 400000 bytes per second the 4000000-byte file takes about ten seconds, which leaves time to
  // cancel.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/packs/big.zip","rate":400000}]})"));
  std::atomic<bool> cancel{false};
  CNet net;
  bool resume = false;
  EXPECT_FALSE(WithProgress(
      [&] {
        return net.Download(Url("/packs/big.zip"), L"", Local("big.zip"), Window(), WM_UPDATE_PROGRESS, resume,
                            &cancel);
      },
      [&cancel](const nettest::Post& post) {
        // Cancels once a post reports 5 percent or more, well before the end.
        if (post.wParam >= 5) cancel = true;
      }));
  const std::string kept = LocalContent("big.zip");
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), content.size());
  EXPECT_EQ(kept, content.substr(0, kept.size()));
  // libcurl's code 42 is its aborted-by-callback result, so the cancel flag ended the transfer.
  EXPECT_NE(Log().find("[WARN] [CNet::Download] curl_easy_perform返回码:42,"), std::string::npos);
}

// libcurl judges the speed over its last seconds, so a stall ends some seconds after it began
// (twice the stall limit and a little).
TEST_F(CNetTransfer, AStalledDownloadEnds) {
  MakeDataFile("packs/stuck.zip", 100000);
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/packs/stuck.zip","stall_after":10000}]})"));
  CNet net(kQuickToGiveUp);
  bool resume = false;
  EXPECT_FALSE(net.Download(Url("/packs/stuck.zip"), L"", Local("stuck.zip"), nullptr, 0, resume, nullptr));
  // The server sends exactly 10000 bytes before stalling, and all of them stay in the file.
  EXPECT_EQ(LocalContent("stuck.zip").size(), 10000u);
  // 28: the low-speed limit timed the transfer out.
  EXPECT_NE(Log().find("curl_easy_perform返回码:28,"), std::string::npos);
}

TEST_F(CNetTransfer, AStalledRequestEnds) {
  MakeDataFile("api/stuck.json", 100000);
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/api/stuck.json","stall_after":10}]})"));
  CNet net(kQuickToGiveUp);
  std::string body = "kept";
  EXPECT_FALSE(net.RequestVersion(Url("/api/stuck.json"), body));
  // The stalled request fails with code 28 and leaves the body untouched.
  EXPECT_EQ(body, "kept");
  EXPECT_NE(Log().find("RequestVersion curl_easy_perform code:28,"), std::string::npos);
}

TEST_F(CNetTransfer, AFileThatCannotBeOpenedIsReported) {
  MakeDataFile("a.zip", 10);
  CNet net;
  bool resume = false;
  // Download does not create missing folders, so opening the target fails before any transfer is
  // logged.
  EXPECT_FALSE(net.Download(Url("/a.zip"), L"", Local("no/such/folder/a.zip"), nullptr, 0, resume, nullptr));
  EXPECT_NE(Log().find("[ERROR] [CNet::Download] 打开文件失败:"), std::string::npos);
}

// A body without end is cut at the transfer's limit: a reply held in memory at 1 MiB, a
// file at its limit (and the file is removed); a body past a package's listed size too.
TEST_F(CNetTransfer, BodiesPastTheirLimitFailAndLeaveNoFile) {
  MakeDataFile("api/endless.json", 100);
  MakeDataFile("packs/endless.xml", 100);
  const std::string content = MakeDataFile("packs/p.zip", 5000);
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/api/endless.json","endless":true},
    {"path":"/packs/endless.xml","endless":true}]})"));
  CNet net;
  std::string body = "kept";
  EXPECT_FALSE(net.RequestVersion(Url("/api/endless.json"), body));
  EXPECT_EQ(body, "kept");
  // 1048576 bytes is 1 MiB, the cap for a reply held in memory.
  EXPECT_NE(Log().find("[ERROR] [CNet::RequestVersion] 回复超出大小上限:1048576字节"), std::string::npos);

  struct Case {
    const char* what;
    const char* path;
    CNet::Limits limits;
    bool resumeFrom3000;  // a partial file of 3000 right bytes is there
  };
  // 4999 is one byte short of the 5000-byte package. The third case starts from a correct
  // 3000-byte prefix, and even that partial file is removed.
  const Case cases[] = {
      {"endless list", "/packs/endless.xml", CNet::SmallFile(), false},
      {"package longer than listed", "/packs/p.zip", CNet::Limits{4999, CNet::kPackageSeconds}, false},
      {"resumed package longer than listed", "/packs/p.zip", CNet::Limits{4999, CNet::kPackageSeconds}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same local name serves every case; each failing case must leave it deleted.
    if (c.resumeFrom3000) std::ofstream(m_dir + "/got", std::ios::binary) << content.substr(0, 3000);
    bool resume = c.resumeFrom3000;
    EXPECT_FALSE(net.Download(Url(c.path), L"", Local("got"), nullptr, 0, resume, nullptr, c.limits));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/got"));
  }
  bool resume = false;
  // A limit of exactly 5000 passes a 5000-byte body, so the size limit is inclusive.
  EXPECT_TRUE(net.Download(Url("/packs/p.zip"), L"", Local("got"), nullptr, 0, resume, nullptr,
                           CNet::Limits{5000, CNet::kPackageSeconds}));
  EXPECT_EQ(LocalContent("got"), content);
}

// A request that only trickles ends at its total limit, and a cancel ends it within a second.
TEST_F(CNetTransfer, ATricklingRequestEndsAtItsLimitOrWhenCancelled) {
  MakeDataFile("api/slow.json", 200);
  // At 2 bytes per second the 200-byte file would take about 100 seconds.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/api/slow.json","rate":2}]})"));
  CNet net;
  std::string body;
  auto start = std::chrono::steady_clock::now();
  // Limits{1 << 20, 2} allows 1 MiB and 2 seconds in all, so code 28 comes long before the body
  // ends.
  EXPECT_FALSE(net.RequestVersion(Url("/api/slow.json"), body, nullptr, CNet::Limits{1 << 20, 2}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_NE(Log().find("RequestVersion curl_easy_perform code:28,"), std::string::npos);

  std::atomic<bool> cancel{false};
  // Counts the requests so far, so the thread below waits for this request's own log line.
  const size_t asked = m_server->LogLines().size();
  std::thread skip([&] {
    // Cancelled once the transfer is under way.
    testsupport::WaitUntil([&] { return m_server->LogLines().size() > asked; });
    cancel = true;
  });
  start = std::chrono::steady_clock::now();
  // With default limits the transfer only ends through the cancel flag, as code 42 shows.
  EXPECT_FALSE(net.RequestVersion(Url("/api/slow.json"), body, &cancel));
  const auto took = std::chrono::steady_clock::now() - start;
  skip.join();
  EXPECT_LT(took, std::chrono::seconds(10));  // the 30 s limit would be far beyond
  EXPECT_NE(Log().find("RequestVersion curl_easy_perform code:42,"), std::string::npos);
}

// Redirects: at most five, and one that starts on https stays on https; the log names the
// address that answered.
TEST_F(CNetTransfer, RedirectsStayOnHttpsAndEndAfterFive) {
  MakeDataFile("answer.json", 10);
  // /loop redirects to itself without end; /moved redirects once.
  ASSERT_TRUE(m_server->SetScript(R"({"rules":[{"path":"/loop","status":302,"location":"/loop"},
    {"path":"/moved","status":302,"location":"/answer.json"}]})"));
  CNet net;
  std::string body;
  EXPECT_TRUE(net.RequestVersion(Url("/moved"), body));
  EXPECT_NE(Log().find("[INFO] [CNet::RequestVersion] 重定向到:" + m_server->Url("/answer.json")), std::string::npos);
  EXPECT_FALSE(net.RequestVersion(Url("/loop"), body));
  size_t loops = 0;
  for (const std::string& line : m_server->LogLines()) loops += line.find("\"path\":\"/loop\"") != std::string::npos;
  // Six requests: the first plus five followed redirects, after which the request fails.
  EXPECT_EQ(loops, 6u);  // the request and five redirects

  testbed::TestCertificates certs;
  ASSERT_TRUE(testbed::MakeTestCertificates(m_dir, certs));
  std::filesystem::create_directories(m_dir + "/tls");
  testbed::CTestbedProcess tls(m_dir + "/tls", certs.serverCert, certs.serverKey);
  ASSERT_TRUE(tls.Start());
  // An https address that redirects to a plain http one on the other server.
  ASSERT_TRUE(tls.SetScript(R"({"rules":[{"path":"/list.xml","status":302,"location":")" +
                            m_server->Url("/answer.json") + R"("}]})"));
  // SetCaFile is static and so affects every CNet; it is reset below so later tests run without
  // it.
  CNet::SetCaFile(win32::Utf8ToWide(certs.caCert));
  const size_t plainRequests = m_server->LogLines().size();
  EXPECT_FALSE(net.RequestVersion(win32::Utf8ToWide(tls.Url("/list.xml")), body));
  bool resume = false;
  EXPECT_FALSE(net.Download(win32::Utf8ToWide(tls.Url("/list.xml")), L"", Local("list.xml"), nullptr, 0, resume,
                            nullptr, CNet::SmallFile()));
  CNet::SetCaFile(L"");
  // Both the request and the download refused the downgrade, so the plain server got nothing. The
  // TLS server logged one request from each.
  EXPECT_EQ(m_server->LogLines().size(), plainRequests) << "nothing went over plain http";
  EXPECT_EQ(tls.LogLines().size(), 2u);
}

}  // namespace
