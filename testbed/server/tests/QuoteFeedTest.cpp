// The quote feed of testbed-server seen from stream readers: posted ticks reach every open
// stream as chunked lines, ticks.jsonl is replayed in a loop, readers that leave free their
// workers, and a stopped server ends its streams.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testbed/server/TestbedProcess.h"
#include "testsupport/WaitUntil.h"
#include "testbed/server/CurlFetch.h"

namespace {

using testbed_test::Post;
using testbed_test::Reply;

constexpr auto kDeadline = std::chrono::seconds(20);

// Reads GET /quotes/stream on its own thread until destroyed; keeps the non-empty lines.
class CStreamReader {
 public:
  explicit CStreamReader(const std::string& url) : m_thread([this, url] { Run(url); }) {}
  ~CStreamReader() {
    m_stop = true;
    m_thread.join();
  }

  bool WaitForHeaders() {
    WaitUntil([this] { return m_headers.find("\r\n\r\n") != std::string::npos || m_ended; });
    std::lock_guard<std::mutex> guard(m_lock);
    return m_headers.find("\r\n\r\n") != std::string::npos && !m_ended;
  }
  // The first n lines, or fewer when the deadline passed first.
  std::vector<std::string> WaitForLines(size_t n) {
    WaitUntil([&] { return m_lines.size() >= n || m_ended; });
    std::lock_guard<std::mutex> guard(m_lock);
    return std::vector<std::string>(m_lines.begin(), m_lines.begin() + std::min(n, m_lines.size()));
  }
  bool WaitForEnd() {
    return WaitUntil([this] { return m_ended; });
  }
  std::string Headers() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_headers;
  }
  CURLcode Result() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_result;
  }

 private:
  template <typename Done>
  bool WaitUntil(Done done) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, kDeadline, done);
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* reader = static_cast<CStreamReader*>(self);
    std::lock_guard<std::mutex> guard(reader->m_lock);
    reader->m_headers.append(data, size * count);
    reader->m_changed.notify_all();
    return size * count;
  }
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* reader = static_cast<CStreamReader*>(self);
    std::lock_guard<std::mutex> guard(reader->m_lock);
    reader->m_partial.append(data, size * count);
    for (size_t end; (end = reader->m_partial.find('\n')) != std::string::npos;) {
      const std::string line = reader->m_partial.substr(0, end);
      reader->m_partial.erase(0, end + 1);
      if (!line.empty()) reader->m_lines.push_back(line);
    }
    reader->m_changed.notify_all();
    return size * count;
  }

  void Run(const std::string& url) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    // The multi interface, so that a reader told to stop leaves at once.
    for (int running = 1; running && !m_stop;) {
      curl_multi_perform(multi, &running);
      if (running) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    int queued = 0;
    for (CURLMsg* msg; (msg = curl_multi_info_read(multi, &queued));)
      if (msg->msg == CURLMSG_DONE) result = msg->data.result;
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    std::lock_guard<std::mutex> guard(m_lock);
    m_result = result;
    m_ended = true;
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::string m_headers, m_partial;
  std::vector<std::string> m_lines;
  bool m_ended = false;
  CURLcode m_result = CURLE_OK;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

class QuoteFeed : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(m_dir + "/quotes"); }

  // The streams open at the moment: an empty post reaches them without sending anything.
  static int OpenStreams(const testbed::CTestbedProcess& server) {
    const Reply reply = Post(server.Url("/quotes"), "");
    const size_t colon = reply.body.find(':');
    return reply.status == 200 && colon != std::string::npos ? std::atoi(reply.body.c_str() + colon + 1) : -1;
  }
  static bool WaitForStreams(const testbed::CTestbedProcess& server, int count) {
    return testsupport::WaitUntil([&] { return OpenStreams(server) == count; }, kDeadline,
                                  std::chrono::milliseconds(50));
  }

  testsupport::CTempFolder m_temp{"quote-feed-test"};
  const std::string m_dir = m_temp.Native();
};

const std::string kTickA = R"({"code":"600000","market":1,"latest":11.90,"prev_close":11.62,"pe":6.97,"pb":0.44})";
const std::string kTickB = R"({"code":"000001","market":0,"latest":11.40,"prev_close":11.58,"pe":null,"pb":0.45})";

TEST_F(QuoteFeed, PostedTicksReachEveryOpenStreamAsChunkedLines) {
  testbed::CTestbedProcess server(m_dir);
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(OpenStreams(server), 0);
  auto first = std::make_unique<CStreamReader>(server.Url("/quotes/stream"));
  CStreamReader second(server.Url("/quotes/stream"));
  // A reader that has the headers is registered.
  ASSERT_TRUE(first->WaitForHeaders());
  ASSERT_TRUE(second.WaitForHeaders());
  EXPECT_NE(first->Headers().find("Transfer-Encoding: chunked"), std::string::npos);
  EXPECT_NE(first->Headers().find("Content-Type: application/x-ndjson"), std::string::npos);

  Reply sent = Post(server.Url("/quotes"), kTickA + "\r\n\n" + kTickB + "\n");
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body, R"({"streams":2})");
  // A post with one bad line sends nothing at all.
  Reply refused = Post(server.Url("/quotes"), kTickB + "\n{\"code\":");
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("line 2"), std::string::npos);
  Post(server.Url("/quotes"), kTickA);

  const std::vector<std::string> expected = {kTickA, kTickB, kTickA};
  EXPECT_EQ(first->WaitForLines(3), expected);
  EXPECT_EQ(second.WaitForLines(3), expected);

  // A reader that left is noticed (the idle stream's keep-alive write fails) and dropped.
  first.reset();
  EXPECT_TRUE(WaitForStreams(server, 1));
}

TEST_F(QuoteFeed, TicksFileIsReplayedInALoopFromEachStreamsStart) {
  std::ofstream(m_dir + "/quotes/ticks.jsonl") << R"({"code":"1","after_ms":30})"
                                               << "\n\n"
                                               << "not a tick\n"
                                               << R"({"code":"2","after_ms":30})"
                                               << "\r\n"
                                               << R"({"code":"3","after_ms":30})";
  testbed::CTestbedProcess server(m_dir);
  ASSERT_TRUE(server.Start());
  const std::vector<std::string> one = {R"({"code":"1","after_ms":30})", R"({"code":"2","after_ms":30})",
                                        R"({"code":"3","after_ms":30})"};
  CStreamReader early(server.Url("/quotes/stream"));
  const auto lines = early.WaitForLines(7);
  ASSERT_EQ(lines.size(), 7u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], one[i % 3]) << i;

  CStreamReader late(server.Url("/quotes/stream"));
  const auto own = late.WaitForLines(1);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0], one[0]);
}

TEST_F(QuoteFeed, ReadersThatLeaveFreeTheirWorkers) {
  testbed::CTestbedProcess server(m_dir);
  ASSERT_TRUE(server.Start());
  // More readers than the server has workers, one after the other, each gone at once.
  for (int i = 0; i < 40; ++i) {
    CStreamReader reader(server.Url("/quotes/stream"));
    ASSERT_TRUE(reader.WaitForHeaders()) << i;
  }
  EXPECT_TRUE(WaitForStreams(server, 0));
  CStreamReader last(server.Url("/quotes/stream"));
  ASSERT_TRUE(last.WaitForHeaders());
  Post(server.Url("/quotes"), kTickA);
  EXPECT_EQ(last.WaitForLines(1), std::vector<std::string>{kTickA});
}

TEST_F(QuoteFeed, StopEndsTheStreamsAndARestartOnTheSamePortServesAgain) {
  testbed::CTestbedProcess server(m_dir);
  ASSERT_TRUE(server.Start());
  const int port = server.Port();
  CStreamReader before(server.Url("/quotes/stream"));
  ASSERT_TRUE(before.WaitForHeaders());
  server.Stop();
  ASSERT_TRUE(before.WaitForEnd());
  EXPECT_EQ(before.Result(), CURLE_OK);  // the stream's last chunk was sent

  ASSERT_TRUE(server.Restart());
  EXPECT_EQ(server.Port(), port);
  CStreamReader after(server.Url("/quotes/stream"));
  ASSERT_TRUE(after.WaitForHeaders());
  Post(server.Url("/quotes"), kTickB);
  EXPECT_EQ(after.WaitForLines(1), std::vector<std::string>{kTickB});
  // One request log across the restart.
  EXPECT_EQ(server.LogLines().size(), 3u);
}

// A script's endless rule with a body makes a flood: the body over and over, whole lines only,
// as fast as the reader takes it; nothing posted reaches it, and stopping ends it.
TEST_F(QuoteFeed, AFloodRepeatsItsBodyUntilTheServerStops) {
  testbed::CTestbedProcess server(m_dir);
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(server.SetScript(R"({"rules":[{"path":"/quotes/stream","endless":true,"body":"a\nbb\n"}]})"));
  CStreamReader flood(server.Url("/quotes/stream"));
  const std::vector<std::string> lines = flood.WaitForLines(100000);
  ASSERT_EQ(lines.size(), 100000u);
  for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], i % 2 ? "bb" : "a") << i;
  EXPECT_EQ(OpenStreams(server), 0);  // posts pass a flood by
  server.Stop();
  EXPECT_TRUE(flood.WaitForEnd());
}

}  // namespace
