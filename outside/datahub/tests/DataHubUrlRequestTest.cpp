// Command 31 against a testbed-server the test starts: the answer comes after RequestCmd has
// returned, on the GUI thread, through sendData and the handle table, and leaves nothing in
// the table; every kind of failure answers status 0; the centre's end cancels what is under
// way and delivers nothing more.
#include <chrono>
#include <string>
#include <thread>

#include "DataHubTestSupport.h"
#include "testbed/server/TestCertificates.h"

namespace datahub_test {
namespace {

// The tests make windows: the program has the Qt application.
const bool s_qt = testsupport::UseQtTestApplication();

class DataHubUrlRequest : public CHubTest {
 protected:
  void SetUp() override {
    CHubTest::SetUp();
    m_data.Write("report.json", R"({"code":0,"result":{"data":[{"SECUCODE":"600000.SH"}]}})");
    m_data.Write("page.txt", std::string(2000, 'p'));
    m_data.Write("large.txt", std::string(10000, 'x'));
    ASSERT_TRUE(m_server.Start());
  }
  // A centre whose requests may take 1.5 s and bring 4096 bytes.
  void MakeLimitedCentre() {
    m_install.Lay(SampleStocks(),
                  MakeIni(m_server.Url(), {{"http_timeout_ms", "1500"}, {"http_max_body_bytes", "4096"}}));
    MakeCentre();
  }

  testsupport::CTempFolder m_data;
  testbed::CTestbedProcess m_server{m_data.Native()};
};

TEST_F(DataHubUrlRequest, AnswersAfterRequestCmdOnTheGuiThreadWithBodyEchoAndRequesterId) {
  MakeLimitedCentre();
  CRequester requester;
  const std::string url = m_server.Url("/report.json");
  EXPECT_EQ(Request(requester, url, L"stock_pk_normal#=\"600000.SH\""), 0);
  // Even a fast answer waits for the loop: the requester may still be storing its stamps.
  EXPECT_FALSE(testsupport::WaitUntil([&] { return !requester.answers.empty(); }, std::chrono::milliseconds(200)));

  ASSERT_TRUE(testsupport::PumpUntil([&] { return !requester.answers.empty(); }));
  ASSERT_EQ(requester.answers.size(), 1u);
  const CRequester::CAnswer& answer = requester.answers[0];
  EXPECT_EQ(answer.code, 31u);
  EXPECT_TRUE(answer.onGuiThread);
  EXPECT_FALSE(answer.insideRequestCmd);
  ASSERT_TRUE(answer.narrowed);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, m_data.Read("report.json"));
  EXPECT_EQ(answer.length, static_cast<int>(answer.body.size()));
  EXPECT_EQ(answer.url, win32::Utf8ToWide(url));
  EXPECT_EQ(answer.key, L"stock_pk_normal#=\"600000.SH\"");
  EXPECT_GE(answer.handle, 1u);
  EXPECT_LE(answer.handle, 0x7FFFFFFFu);
  // The answer left the handle table when sendData returned.
  EXPECT_EQ(HeldHandles(answer.handle), 0);

  // The call is noted as a JSON line.
  const std::vector<std::string> lines = CDataHubControl(m_centre).RequestLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"command\":31"), std::string::npos);
  EXPECT_NE(lines[0].find("\"receiver\":" + std::to_string(requester.dataID())), std::string::npos);
  EXPECT_NE(lines[0].find("\"key\":\"stock_pk_normal#=\\\"600000.SH\\\"\""), std::string::npos);
}

TEST_F(DataHubUrlRequest, StatusesAreKeptAndEveryFailureAnswersStatusZeroWithoutABody) {
  m_server.SetScript(R"({"rules":[
    {"path":"/broken.json","status":500,"body":"server broke"},
    {"path":"/moved.json","status":302,"location":"/report.json","body":"moved"},
    {"path":"/slow.json","delay_ms":6000,"status":200,"body":"late"},
    {"path":"/page.txt","cut_after":100}]})");
  MakeLimitedCentre();
  struct Case {
    const wchar_t* name;
    std::string url;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {L"500 kept with its body", m_server.Url("/broken.json"), 500, "server broke"},
      {L"a redirect is not followed", m_server.Url("/moved.json"), 302, "moved"},
      {L"over the time limit", m_server.Url("/slow.json"), 0, ""},
      {L"a cut connection", m_server.Url("/page.txt"), 0, ""},
      {L"a body over the limit", m_server.Url("/large.txt"), 0, ""},
      {L"a file URL reads nothing", "file:///etc/hostname", 0, ""},
      {L"a relative URL", "securities/api/data/v1/get?reportName=RPT_CUSTOM_PC_STOCKPK", 0, ""},
      {L"another scheme", "ftp://127.0.0.1/report.json", 0, ""},
      {L"no server listening", "http://127.0.0.1:1/report.json", 0, ""},
  };
  CRequester requester;
  for (const Case& c : cases) EXPECT_EQ(Request(requester, c.url, c.name), 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return requester.answers.size() == std::size(cases); }));
  for (const Case& c : cases) {
    const CRequester::CAnswer* answer = requester.ForKey(c.name);
    ASSERT_NE(answer, nullptr) << win32::WideToUtf8(c.name);
    EXPECT_TRUE(answer->narrowed);
    EXPECT_EQ(answer->status, c.status) << win32::WideToUtf8(c.name);
    EXPECT_EQ(answer->body, c.body) << win32::WideToUtf8(c.name);
    EXPECT_EQ(answer->length, static_cast<int>(c.body.size()));
    EXPECT_EQ(answer->url, win32::Utf8ToWide(c.url));
  }
  // The redirect's target was never asked for.
  for (const std::string& line : m_server.LogLines()) EXPECT_EQ(line.find("/report.json"), std::string::npos) << line;
}

TEST_F(DataHubUrlRequest, HttpsAnswersOnlyFromAServerWhoseCertificateIsTrusted) {
  testsupport::CTempFolder tls;
  testbed::TestCertificates certs;
  ASSERT_TRUE(testbed::MakeTestCertificates(tls.Native(), certs));
  testbed::CTestbedProcess secure(m_data.Native(), certs.serverCert, certs.serverKey);
  ASSERT_TRUE(secure.Start());
  MakeLimitedCentre();
  CRequester requester;
  Request(requester, secure.Url("/report.json"), L"untrusted");
  ASSERT_TRUE(testsupport::PumpUntil([&] { return requester.answers.size() == 1; }));
  {
    const testsupport::CScopedEnv trusted("SSL_CERT_FILE", certs.caCert);  // the private authority is trusted now
    Request(requester, secure.Url("/report.json"), L"trusted");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return requester.answers.size() == 2; }));
  }
  EXPECT_EQ(requester.ForKey(L"untrusted")->status, 0);
  EXPECT_EQ(requester.ForKey(L"trusted")->status, 200);
  EXPECT_EQ(requester.ForKey(L"trusted")->body, m_data.Read("report.json"));
}

TEST_F(DataHubUrlRequest, TwoRequestersGetTheirOwnAnswersAndOneGoneFirstLeavesNothingBehind) {
  m_server.SetScript(R"({"rules":[{"path":"/slow.json","delay_ms":400,"status":200,"body":"slow"}]})");
  MakeLimitedCentre();
  CRequester first;
  auto second = std::make_unique<CRequester>();
  CRequester third;
  Request(first, m_server.Url("/slow.json"), L"first");
  Request(*second, m_server.Url("/report.json"), L"second");
  Request(third, m_server.Url("/page.txt"), L"third");
  second.reset();  // gone before its answer

  ASSERT_TRUE(testsupport::PumpUntil([&] { return !first.answers.empty() && !third.answers.empty(); }));
  ASSERT_EQ(first.answers.size(), 1u);
  ASSERT_EQ(third.answers.size(), 1u);
  EXPECT_EQ(first.answers[0].key, L"first");
  EXPECT_EQ(first.answers[0].body, "slow");
  EXPECT_EQ(third.answers[0].key, L"third");
  EXPECT_EQ(third.answers[0].body, m_data.Read("page.txt"));
  // The slow answer came last: every answer before it, the departed requester's included,
  // has left the handle table.
  EXPECT_EQ(HeldHandles(first.answers[0].handle + 2), 0);
}

TEST_F(DataHubUrlRequest, AtMostFourTransfersRunAtOnce) {
  m_server.SetScript(R"({"rules":[{"path":"/slow.json","delay_ms":600,"status":200,"body":"slow"}]})");
  MakeLimitedCentre();
  CRequester requester;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 8; ++i) Request(requester, m_server.Url("/slow.json"), std::to_wstring(i));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return requester.answers.size() == 8; }));
  // Eight answers of 600 ms each through four workers take two rounds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
  for (const CRequester::CAnswer& answer : requester.answers) EXPECT_EQ(answer.body, "slow");
}

TEST_F(DataHubUrlRequest, TheCentresEndCancelsTransfersUnderWayAndDeliversNothingMore) {
  m_server.SetScript(R"({"rules":[{"path":"/slow.json","delay_ms":30000,"status":200,"body":"late"}]})");
  m_install.Lay(SampleStocks(), MakeIni(m_server.Url(), {{"http_timeout_ms", "60000"}}));
  MakeCentre();
  CRequester requester;
  for (int i = 0; i < 6; ++i) Request(requester, m_server.Url("/slow.json"), L"slow");
  testsupport::PumpFor(std::chrono::seconds(1));  // the transfers are under way

  const auto start = std::chrono::steady_clock::now();
  DropCentre();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));  // not the server's 30 s
  testsupport::PumpFor(std::chrono::seconds(1));
  EXPECT_TRUE(requester.answers.empty());
}

}  // namespace
}  // namespace datahub_test
