// CNet's proxy: the settings file, the system proxy, and transfers through real proxies.
#include <cstdlib>

#include "CNet.h"
#include "SystemProxy.h"
#include "updater/tests/NetFixture.h"

namespace {

using nettest::NetFixture;

// Builds the proxy settings file with each value pasted in raw, without XML escaping. In these
// tests type "1" drives an HTTP proxy and "3" a SOCKS5 one. useSystem fills UseIESetting, where
// "1" asks for the system proxy instead of the named server.
std::string ProxyXml(const std::string& type, const std::string& server, const std::string& port,
                     const std::string& name = "", const std::string& password = "",
                     const std::string& useSystem = "0") {
  // Elements in an unusual order: the reader must not depend on it.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Profile><Proxy><UseIESetting>" + useSystem +
         "</UseIESetting><Password>" + password + "</Password><Name>" + name + "</Name><Port>" + port +
         "</Port><Server>" + server + "</Server><Type>" + type + "</Type></Proxy></Profile>\n";
}

class CNetProxy : public NetFixture {
 protected:
  // The ofstream is a temporary, flushed and closed at the end of its statement, so the file is
  // complete before the returned path reaches SetProxy. Every call writes the same path, so it
  // replaces the previous case's file.
  std::wstring WriteProxyFile(const std::string& xml) {
    std::filesystem::create_directories(m_dir + "/config");
    std::ofstream(m_dir + "/config/LogonUserSetProxy.xml") << xml;
    return Local("config/LogonUserSetProxy.xml");
  }
  // Whatever a test sets, the proxies of the environment are as they were afterwards.
  testsupport::CScopedEnv m_httpProxy{"http_proxy", std::nullopt};
  // Both spellings of each variable are covered, since these tests set http_proxy and the machine
  // running them may have any of the four set.
  testsupport::CScopedEnv m_httpProxyUpper{"HTTP_PROXY", std::nullopt};
  testsupport::CScopedEnv m_httpsProxy{"https_proxy", std::nullopt};
  testsupport::CScopedEnv m_httpsProxyUpper{"HTTPS_PROXY", std::nullopt};
};

TEST_F(CNetProxy, SettingsFileDecidesTheProxy) {
  struct Case {
    std::string xml;
    bool accepted;
    std::string logged;  // the INFO line's text after "使用代理:"
  };
  // Expected results: a password is logged as six asterisks, an IPv6 address gets brackets before
  // its port, and a name without a password logs no credentials. Type "4", an empty server, port 0
  // or a negative port, a foreign root element and non-XML text are all refused.
  const Case cases[] = {
      {ProxyXml("1", "proxy.example.test", "8080", "alice", "s3cret"), true, "proxy.example.test:8080|alice:******"},
      {ProxyXml("3", "::1", "1080"), true, "[::1]:1080|"},
      {ProxyXml("2", "10.0.0.1", "1080", "bob", ""), true, "10.0.0.1:1080|"},
      {ProxyXml("4", "proxy.example.test", "8080"), false, ""},
      {ProxyXml("1", "", "8080"), false, ""},
      {ProxyXml("1", "proxy.example.test", "0"), false, ""},
      {ProxyXml("1", "proxy.example.test", "-5"), false, ""},
      {"<Profile><Other/></Profile>", false, ""},
      {"not xml at all", false, ""},
  };
  // A fresh CNet per case, so a proxy accepted earlier cannot mask a later refusal.
  for (const Case& c : cases) {
    CNet net;
    EXPECT_EQ(net.SetProxy(WriteProxyFile(c.xml)), c.accepted) << c.xml;
    if (c.accepted) {
      // The trailing "\r\n" anchors the match, so a line that merely begins with the expected text
      // does not pass.
      EXPECT_NE(Log().find("[INFO] [CNet::SetProxy] 使用代理:" + c.logged + "\r\n"), std::string::npos) << c.logged;
    }
  }
  CNet net;
  EXPECT_FALSE(net.SetProxy(L""));
  EXPECT_FALSE(net.SetProxy(Local("config/missing.xml")));
  // Checked after every case, refused ones included: the first case's password never reached the
  // log.
  EXPECT_EQ(Log().find("s3cret"), std::string::npos);
}

TEST_F(CNetProxy, SystemProxyComesFromTheEnvironment) {
  struct Case {
    const char* value;
    const wchar_t* proxy;
  };
  // Only host and port come back. The scheme and trailing slash are dropped and spaces are
  // trimmed. Everything up to the last "@" goes too, so a password containing "@" leaves no trace.
  // An empty variable gives an empty proxy.
  const Case cases[] = {
      {"http://127.0.0.1:3128/", L"127.0.0.1:3128"},
      {"  proxy.example.test:8080  ", L"proxy.example.test:8080"},
      {"http://user:pa@ss@proxy.example.test:3128", L"proxy.example.test:3128"},
      {"", L""},
  };
  for (const Case& c : cases) {
    setenv("http_proxy", c.value, 1);
    EXPECT_EQ(GetIEProxy(), c.proxy) << c.value;
  }

  // Asked for the system proxy while there is none: false, and transfers go direct.
  unsetenv("http_proxy");
  MakeDataFile("a.txt", 100);
  CNet net;
  // The named server is no fallback: with UseIESetting 1 and no system proxy SetProxy refuses, and
  // the request below still succeeds directly.
  EXPECT_FALSE(net.SetProxy(WriteProxyFile(ProxyXml("1", "proxy.example.test", "8080", "", "", "1"))));
  std::string body;
  EXPECT_TRUE(net.RequestVersion(Url("/a.txt"), body));

  setenv("http_proxy", "http://127.0.0.1:3128/", 1);
  // The file's server and port are ignored; the log names the proxy taken from http_proxy.
  EXPECT_TRUE(net.SetProxy(WriteProxyFile(ProxyXml("1", "ignored", "1", "", "", "1"))));
  EXPECT_NE(Log().find("[INFO] [CNet::SetProxy] 使用ie代理设置:127.0.0.1:3128\r\n"), std::string::npos);
}

TEST_F(CNetProxy, WithoutAProxyTransfersIgnoreTheEnvironment) {
  MakeDataFile("a.txt", 100);
  // Nothing listens on a free loopback port, so the request can only succeed if CNet ignores this
  // variable.
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(nettest::FreeLoopbackPort())).c_str(), 1);
  CNet net;
  std::string body;
  EXPECT_TRUE(net.RequestVersion(Url("/a.txt"), body));
}

TEST_F(CNetProxy, ThroughAnAuthenticatingHttpProxy) {
  nettest::ProxyPeer proxy;
  ASSERT_TRUE(nettest::StartTinyproxy(m_dir, "fetcher", "Pr0xyPass", proxy));
  const std::string content = MakeDataFile("packs/via.zip", 50000);
  const std::string port = std::to_string(proxy.port);

  CNet net;
  ASSERT_TRUE(net.SetProxy(WriteProxyFile(ProxyXml("1", "127.0.0.1", port, "fetcher", "Pr0xyPass"))));
  bool resume = false;
  ASSERT_TRUE(net.Download(Url("/packs/via.zip"), L"", Local("via.zip"), nullptr, 0, resume, nullptr));
  EXPECT_EQ(LocalContent("via.zip"), content);
  std::string body;
  ASSERT_TRUE(net.RequestVersion(Url("/packs/via.zip"), body));
  EXPECT_EQ(body, content);
  // The absolute URL in the proxy's request line proves the transfer went through it.
  EXPECT_NE(testsupport::ReadFile(proxy.log).find("GET " + m_server->Url("/packs/via.zip")), std::string::npos);
  // File type "1" is logged as curl proxy type 0, HTTP.
  EXPECT_NE(Log().find("[INFO] [CNet::LogProxy] 代理: type=0(0:http,4:sock4,5:sock5),server=127.0.0.1:" + port),
            std::string::npos);

  CNet wrong;
  // SetProxy only reads the file, so it accepts a wrong password; the failure comes at the
  // transfer.
  ASSERT_TRUE(wrong.SetProxy(WriteProxyFile(ProxyXml("1", "127.0.0.1", port, "fetcher", "nope"))));
  EXPECT_FALSE(wrong.RequestVersion(Url("/packs/via.zip"), body));
  EXPECT_EQ(Log().find("Pr0xyPass"), std::string::npos);
}

TEST_F(CNetProxy, ThroughASocks5ProxyWithCredentials) {
  nettest::ProxyPeer proxy;
  ASSERT_TRUE(nettest::StartMicrosocks(m_dir, "fetcher", "S0cksPass", proxy));
  const std::string content = MakeDataFile("packs/socks.zip", 50000);
  const std::string port = std::to_string(proxy.port);

  CNet net;
  ASSERT_TRUE(net.SetProxy(WriteProxyFile(ProxyXml("3", "127.0.0.1", port, "fetcher", "S0cksPass"))));
  bool resume = false;
  ASSERT_TRUE(net.Download(Url("/packs/socks.zip"), L"", Local("socks.zip"), nullptr, 0, resume, nullptr));
  EXPECT_EQ(LocalContent("socks.zip"), content);
  // microsocks logs its onward connection to the testbed's port, which proves the download passed
  // through it.
  EXPECT_NE(testsupport::ReadFile(proxy.log).find("connected to 127.0.0.1:" + std::to_string(m_server->Port())),
            std::string::npos);

  CNet wrong;
  ASSERT_TRUE(wrong.SetProxy(WriteProxyFile(ProxyXml("3", "127.0.0.1", port, "fetcher", "nope"))));
  std::string body;
  EXPECT_FALSE(wrong.RequestVersion(Url("/packs/socks.zip"), body));
  EXPECT_EQ(Log().find("S0cksPass"), std::string::npos);
  EXPECT_NE(Log().find("使用代理:127.0.0.1:" + port + "|fetcher:******"), std::string::npos);
}

}  // namespace
