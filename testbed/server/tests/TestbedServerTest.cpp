// The testbed server seen from a real HTTP client: ranges, scripted misbehaviour, the
// request log and HTTPS with a private CA.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testbed/server/TestCertificates.h"
#include "testbed/server/TestbedProcess.h"
#include "testbed/server/CurlFetch.h"

namespace {

using testbed_test::Fetch;
using testbed_test::Reply;

// A GET that stops reading once `limit` bytes have come.
Reply FetchAtMost(const std::string& url, size_t limit) {
  // Once the body holds limit bytes, the callback returns 0. libcurl treats that as a write error
  // and aborts, so the body can pass limit by up to one chunk.
  struct Sink {
    std::string body;
    size_t limit;
  } sink{std::string(), limit};
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) -> size_t {
        auto* s = static_cast<Sink*>(out);
        if (s->body.size() >= s->limit) return 0;
        s->body.append(data, size * count);
        return size * count;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // Only the curl code and the body are filled in here; no HTTP status is read.
  reply.code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  reply.body = sink.body;
  return reply;
}

class TestbedServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir + "/data/packs");
    std::filesystem::create_directories(m_dir + "/data/api/User");
    // 100000 bytes cycling a–z, so any offset is checkable: byte 99990 is 'a' + 99990 % 26 = 'u'.
    for (int i = 0; i < 100000; ++i) m_content += static_cast<char>('a' + i % 26);
    std::ofstream(m_dir + "/data/packs/a.zip", std::ios::binary) << m_content;
    std::ofstream(m_dir + "/data/api/User/PcUpgrade.json") << R"({"Status":1})";
    std::ofstream(m_dir + "/secret.txt") << "outside";
  }
  testsupport::CTempFolder m_temp{"testbed-test"};
  const std::string m_dir = m_temp.Native();
  std::string m_content;
};

TEST_F(TestbedServer, ServesFilesWithRangesAndAnnouncesThem) {
  testbed::CTestbedProcess server(m_dir + "/data");
  ASSERT_TRUE(server.Start());

  Reply whole = Fetch(server.Url("/packs/a.zip"));
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, m_content);
  EXPECT_NE(whole.headers.find("Accept-Ranges: bytes\r\n"), std::string::npos);

  // The range "99990-" must give exactly the last 10 bytes, with status 206.
  Reply part = Fetch(server.Url("/packs/a.zip"), "99990-");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, m_content.substr(99990));

  Reply head = Fetch(server.Url("/packs/a.zip"), "", true);
  EXPECT_EQ(head.status, 200);
  EXPECT_NE(head.headers.find("Content-Length: 100000"), std::string::npos);

  EXPECT_EQ(Fetch(server.Url("/packs/missing.zip")).status, 404);
  // The "../.." must not lead out of the data root, so the answer is 404 rather than the file.
  EXPECT_EQ(Fetch(server.Url("/packs/../../secret.txt")).status, 404);
}

TEST_F(TestbedServer, ScriptedMisbehaviour) {
  testbed::CTestbedProcess server(m_dir + "/data");
  ASSERT_TRUE(server.Start());
  // Scripts are set after Start, and the rules match by path, with '*' covering a folder.
  ASSERT_TRUE(server.SetScript(R"({"rules":[
    {"path":"/packs/a.zip","times":2,"status":503,"body":"busy"},
    {"path":"/cut/*","cut_after":1000},
    {"path":"/norange/*","no_ranges":true},
    {"path":"/moved","status":302,"location":"/packs/a.zip"}]})"));

  // Two failures, then the file.
  EXPECT_EQ(Fetch(server.Url("/packs/a.zip")).status, 503);
  // Still within the rule's two times, and the rule's body is sent; the third request gets the
  // file.
  EXPECT_EQ(Fetch(server.Url("/packs/a.zip")).body, "busy");
  EXPECT_EQ(Fetch(server.Url("/packs/a.zip")).status, 200);

  // These folders and files are created after the server started, so the server finds files when
  // each request comes, not at Start.
  std::filesystem::create_directories(m_dir + "/data/cut");
  std::filesystem::create_directories(m_dir + "/data/norange");
  std::filesystem::copy(m_dir + "/data/packs/a.zip", m_dir + "/data/cut/a.zip");
  std::filesystem::copy(m_dir + "/data/packs/a.zip", m_dir + "/data/norange/a.zip");

  Reply cut = Fetch(server.Url("/cut/a.zip"));
  // The connection closes after 1000 bytes of a larger announced body, which libcurl reports as a
  // partial file.
  EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(cut.body, m_content.substr(0, 1000));

  // The range is ignored: the whole file comes with 200 and no Accept-Ranges header.
  Reply ignored = Fetch(server.Url("/norange/a.zip"), "50-");
  EXPECT_EQ(ignored.status, 200);
  EXPECT_EQ(ignored.body, m_content);
  EXPECT_EQ(ignored.headers.find("Accept-Ranges: bytes"), std::string::npos);

  // An endless body: the file, then blanks for as long as the client reads.
  ASSERT_TRUE(server.SetScript(R"({"rules":[{"path":"/packs/a.zip","endless":true}]})"));
  // The limit is 3 × 100000 = 300000 bytes, well past the file's end.
  Reply endless = FetchAtMost(server.Url("/packs/a.zip"), 3 * m_content.size());
  EXPECT_EQ(endless.code, CURLE_WRITE_ERROR);
  ASSERT_GE(endless.body.size(), 3 * m_content.size());
  EXPECT_EQ(endless.body.substr(0, m_content.size()), m_content);
  // After the file, every byte is a blank.
  EXPECT_EQ(endless.body.find_first_not_of(' ', m_content.size()), std::string::npos);
  ASSERT_TRUE(server.SetScript(R"({"rules":[{"path":"/moved","status":302,"location":"/packs/a.zip"}]})"));

  Reply moved = Fetch(server.Url("/moved"));
  EXPECT_EQ(moved.status, 302);
  EXPECT_NE(moved.headers.find("Location: /packs/a.zip"), std::string::npos);
}

TEST_F(TestbedServer, UpgradeServiceAnswersFromItsFileAndRequestsAreLogged) {
  testbed::CTestbedProcess server(m_dir + "/data");
  ASSERT_TRUE(server.Start());
  Reply reply = Fetch(server.Url("/api/User/PcUpgrade?osType=pc&userId=u1"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"Status":1})");
  Fetch(server.Url("/packs/a.zip"), "10-19");

  // One log line per request, in the order the requests were made.
  const auto lines = server.LogLines();
  ASSERT_EQ(lines.size(), 2u);
  const std::string host = "\"host\":\"127.0.0.1:" + std::to_string(server.Port()) + "\"";
  EXPECT_NE(lines[0].find("\"path\":\"/api/User/PcUpgrade\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"query\":\"osType=pc&userId=u1\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(host), std::string::npos) << lines[0];
  // The Range header is logged as sent, together with the 206 it got.
  EXPECT_NE(lines[1].find("\"range\":\"bytes=10-19\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"status\":206"), std::string::npos) << lines[1];
}

TEST_F(TestbedServer, FilesCarryTheirContentTypeAndTheCookieHeaderIsLogged) {
  // clang-format off
  const std::pair<std::string, std::string> types[] = {
      {"page.html", "text/html; charset=utf-8"},   {"app.js", "text/javascript; charset=utf-8"},
      {"look.css", "text/css; charset=utf-8"},     {"logo.png", "image/png"},
      {"favicon.ico", "image/x-icon"},             {"report.pdf", "application/pdf"},
      {"notes.txt", "text/plain; charset=utf-8"}, {"blob.bin", "application/octet-stream"},
  };
  // clang-format on
  std::filesystem::create_directories(m_dir + "/data/web");
  // Each file holds one byte, so the Content-Type can only come from the file's extension.
  for (const auto& [name, type] : types) std::ofstream(m_dir + "/data/web/" + name) << "x";
  testbed::CTestbedProcess server(m_dir + "/data");
  ASSERT_TRUE(server.Start());
  for (const auto& [name, type] : types) {
    Reply reply = Fetch(server.Url("/web/" + name));
    EXPECT_EQ(reply.status, 200) << name;
    EXPECT_NE(reply.headers.find("Content-Type: " + type + "\r\n"), std::string::npos) << name << reply.headers;
  }

  Reply withCookies;
  // The handle is built and performed in two steps so that a cookie can be set between them.
  CURL* curl = testbed_test::NewRequest(server.Url("/web/page.html"), withCookies);
  curl_easy_setopt(curl, CURLOPT_COOKIE, "session=s1; theme=dark");
  testbed_test::Perform(curl, withCookies);
  EXPECT_EQ(withCookies.status, 200);
  const auto lines = server.LogLines();
  // One line per typed file plus the cookie request.
  ASSERT_EQ(lines.size(), std::size(types) + 1);
  // A request without a Cookie header is logged with an empty cookie.
  EXPECT_NE(lines[0].find("\"cookie\":\"\""), std::string::npos) << lines[0];
  EXPECT_NE(lines.back().find("\"cookie\":\"session=s1; theme=dark\""), std::string::npos) << lines.back();
}

TEST_F(TestbedServer, HttpsWithAPrivateCertificateAuthority) {
  testbed::TestCertificates certs;
  ASSERT_TRUE(testbed::MakeTestCertificates(m_dir, certs));
  testbed::CTestbedProcess server(m_dir + "/data", certs.serverCert, certs.serverKey);
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(server.Url().rfind("https://", 0), 0u);

  // The private CA's certificate is passed to the client so that the server's certificate
  // verifies.
  Reply trusted = Fetch(server.Url("/packs/a.zip"), "", false, certs.caCert);
  EXPECT_EQ(trusted.code, CURLE_OK);
  EXPECT_EQ(trusted.body, m_content);
  // Without that CA the same request fails peer verification.
  EXPECT_EQ(Fetch(server.Url("/packs/a.zip")).code, CURLE_PEER_FAILED_VERIFICATION);
}

}  // namespace
