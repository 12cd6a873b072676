// Host texts, the nslookup fallback (with a stand-in nslookup first on PATH) and HTTPS
// against the testbed's private certificate authority.
#include <sys/stat.h>

#include <cstdlib>

#include "CNet.h"
#include "NetHost.h"
#include "testbed/server/TestCertificates.h"
#include "updater/tests/NetFixture.h"

namespace {

using nettest::NetFixture;

// The host keeps its port. Without a scheme, or with nothing after the host, the result is empty.
// A bracketed IPv6 address keeps its brackets and port.
TEST(NetHostText, HostFromUrl) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"http://packs.example.test/a/b.xml", L"packs.example.test"},
      {L"https://packs.example.test:8443/a", L"packs.example.test:8443"},
      {L"http://packs.example.test", L""},
      {L"packs.example.test/a", L""},
      {L"http://[::1]:80/a", L"[::1]:80"},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(GetHostFromUrl(url), host) << url;
}

TEST(NetHostText, IPv4Literals) {
  // clang-format off
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"192.168.1.20", true}, {L"0.0.0.0", true},   {L"255.255.255.255", false},
      {L"010.1.1.1", false},   {L"10.1.1", false},    {L"10.1.1.1 ", false},
      {L"256.1.1.1", false},   {L"example.test", false}, {L"", false},
  };
  // clang-format on
  for (const auto& [text, literal] : cases) EXPECT_EQ(IsIPv4Literal(text), literal) << text;
}

// Names such as packs.example.test and a-b.c pass. Rejected are a leading hyphen (a command line
// would read it as an option), shell characters, spaces, @, an empty label, a label ending in a
// hyphen, and the empty text.
TEST(NetHostText, ValidHostNames) {
  // clang-format off
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"packs.example.test", true}, {L"a-b.c", true},         {L"-rf", false},
      {L"a;b", false},               {L"a b", false},          {L"user@host", false},
      {L"a..b", false},              {L"host-.test", false},   {L"", false},
      {L"$(reboot)", false},
  };
  // clang-format on
  for (const auto& [host, valid] : cases) EXPECT_EQ(IsValidHostName(host), valid) << host;
}

TEST(NetHostText, HostIPsForTheLog) {
  EXPECT_EQ(GetHostIPs(L"http://127.0.0.1:8080/x"), L"127.0.0.1");
  EXPECT_EQ(GetHostIPs(L"http://no-such-host.invalid/x"), L"");
}

// A stand-in nslookup that records its arguments and prints a prepared answer.
class Nslookup : public ::testing::Test {
 protected:
  // Writes a shell script named nslookup that appends each argument on its own line to args, then
  // prints the answer file. Mode 0755 makes it executable so the PATH search can run it.
  void SetUp() override {
    const std::string program = m_dir + "/nslookup";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << m_dir << "/args'; done\ncat '"
                           << m_dir << "/answer'\n";
    chmod(program.c_str(), 0755);
  }
  void Answer(const std::string& text) { std::ofstream(m_dir + "/answer") << text; }
  std::string Args() { return testsupport::ReadFile(m_dir + "/args"); }

  testsupport::CTempFolder m_temp{"nslookup-test"};
  const std::string m_dir = m_temp.Native();
  // Members are initialized in declaration order, so the folder exists before PATH is changed.
  // PATH gets the folder first, so this nslookup is found before any other.
  testsupport::CScopedEnv m_path{"PATH", m_dir + ":" + std::getenv("PATH")};
};

// The answer lists the resolver under Server and Address first, yet the expected result is the
// address after Name. The arguments show a one-second timeout, one retry, the host without its
// port, and the resolver 114.114.114.114.
TEST_F(Nslookup, FindsTheAddressOfTheHostWithoutItsPort) {
  Answer(
      "Server:\t\t114.114.114.114\nAddress:\t114.114.114.114#53\n\nNon-authoritative answer:\n"
      "Name:\tpacks.example.test\nAddress: 10.20.30.40\n");
  EXPECT_EQ(ResolveByNslookup(L"http://packs.example.test:8080/list/servicepacksNum.xml"), L"10.20.30.40");
  EXPECT_EQ(Args(), "-timeout=1\n-retry=1\npacks.example.test\n114.114.114.114\n");
}

// The fallback's road: the address found replaces the name, which travels in "Host: ".
TEST_F(Nslookup, TheAddressFoundServesTheRequestUnderTheName) {
  std::filesystem::create_directories(m_dir + "/data");
  std::ofstream(m_dir + "/data/servicepacksNum.xml") << "<ServicePacksNum/>";
  testbed::CTestbedProcess server(m_dir + "/data");
  ASSERT_TRUE(server.Start());
  Answer("Name:\tpacks.example.test\nAddress: 127.0.0.1\n");
  const std::wstring port = std::to_wstring(server.Port());
  const std::wstring url = L"http://packs.example.test:" + port + L"/servicepacksNum.xml";
  const std::wstring ip = ResolveByNslookup(url);
  ASSERT_EQ(ip, L"127.0.0.1");

  CNet net;
  bool resume = false;
  const std::wstring local = win32::Utf8ToWide(m_dir + "/list.xml");
  ASSERT_TRUE(net.Download(L"http://" + ip + L":" + port + L"/servicepacksNum.xml", GetHostFromUrl(url), local, nullptr,
                           0, resume, nullptr));
  EXPECT_EQ(testsupport::ReadFile(m_dir + "/list.xml"), "<ServicePacksNum/>");
  const auto requests = server.LogLines();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("\"host\":\"packs.example.test:" + std::to_string(server.Port()) + "\""),
            std::string::npos)
      << requests[0];
}

TEST_F(Nslookup, PicksOneOfSeveralAndNeverTheResolver) {
  // Addresses are separated by a comma, a semicolon, a pipe and quotes. Each of the five calls
  // must return one of the four, never the resolver's address.
  Answer("Server: 114.114.114.114\nAddresses: 10.0.0.1, 10.0.0.2;10.0.0.3|\"10.0.0.4\"\n");
  for (int i = 0; i < 5; ++i) {
    const std::wstring ip = ResolveByNslookup(L"http://packs.example.test/x");
    EXPECT_TRUE(ip == L"10.0.0.1" || ip == L"10.0.0.2" || ip == L"10.0.0.3" || ip == L"10.0.0.4") << ip.size();
  }
  // Only the resolver's address is left in this answer, so the result is empty.
  Answer("Server:  114.114.114.114\nAddress:  114.114.114.114\n*** can't find packs.example.test\n");
  EXPECT_EQ(ResolveByNslookup(L"http://packs.example.test/x"), L"");
}

TEST_F(Nslookup, BadHostNamesNeverReachTheCommandLine) {
  Answer("Address: 10.0.0.1\n");
  // Shell characters, a leading hyphen, user@, no path after the host, and no scheme each give an
  // empty result. The empty argument record shows nslookup was never started.
  for (const wchar_t* url :
       {L"http://a;touch x/y", L"http://-debug/y", L"http://user@host/y", L"http://host", L"no url"})
    EXPECT_EQ(ResolveByNslookup(url), L"") << url;
  EXPECT_EQ(Args(), "");
}

// With no nslookup on PATH, the result is simply empty.
TEST(NslookupMissing, GivesNoAddress) {
  testsupport::CScopedEnv path("PATH", "/nonexistent");
  EXPECT_EQ(ResolveByNslookup(L"http://packs.example.test/x"), L"");
}

TEST(NetHttps, VerifiedAgainstTheConfiguredAuthority) {
  testsupport::CTempFolder temp("https-test");
  const std::string dir = temp.Native();
  std::filesystem::create_directories(dir + "/data");
  std::ofstream(dir + "/data/answer.json") << R"({"Status":1})";
  testbed::TestCertificates certs;
  ASSERT_TRUE(testbed::MakeTestCertificates(dir, certs));
  testbed::CTestbedProcess server(dir + "/data", certs.serverCert, certs.serverKey);
  ASSERT_TRUE(server.Start());
  const std::wstring url = win32::Utf8ToWide(server.Url("/answer.json"));
  testsupport::CScopedEnv noCaFile("SSL_CERT_FILE", std::nullopt);

  CNet net;
  std::string body;
  // With no CA file set, both the version request and the download must fail against the server's
  // privately signed certificate.
  CNet::SetCaFile(L"");
  EXPECT_FALSE(net.RequestVersion(url, body));
  bool resume = false;
  const std::wstring local = win32::Utf8ToWide(dir + "/got.json");
  EXPECT_FALSE(net.Download(url, L"", local, nullptr, 0, resume, nullptr));

  // Trusting the testbed authority makes both calls succeed. The CA file is a static setting of
  // CNet, so it is cleared before the test ends and does not reach later tests.
  CNet::SetCaFile(win32::Utf8ToWide(certs.caCert));
  EXPECT_TRUE(net.RequestVersion(url, body));
  EXPECT_EQ(body, R"({"Status":1})");
  resume = true;
  EXPECT_TRUE(net.Download(url, L"", local, nullptr, 0, resume, nullptr));
  EXPECT_EQ(testsupport::ReadFile(dir + "/got.json"), R"({"Status":1})");

  CNet::SetCaFile(L"");
  server.Stop();
}

}  // namespace
