// Command 105 against the quote feed of a testbed-server the test starts: a posted tick
// changes its stock's record and then reaches the subscribers of that stock only; a cancel
// ends the pushes; ticks are pushed at most once per push interval, the last state always
// arriving; a server that went down is read again once it is back.
#include <json/writer.h>

#include <chrono>
#include <string>

#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "DataHubTestSupport.h"
#include "testsupport/ProcessMemory.h"
#include "testsupport/qt/UiThreadWatch.h"

namespace datahub_test {
namespace {

using testbed_test::Post;

class DataHubQuotePush : public CHubTest {
 protected:
  void SetUp() override {
    CHubTest::SetUp();
    ASSERT_TRUE(m_server.Start());  // no ticks.jsonl: only the posted ticks
  }
  void MakePushCentre(int intervalMs) {
    m_install.Lay(SampleStocks(), MakeIni(m_server.Url(), {{"push_interval_ms", std::to_string(intervalMs)}}));
    MakeCentre();
  }
  // The streams open at the server (an empty post counts them); -1 when it does not answer.
  int OpenStreams() {
    const testbed_test::Reply reply = Post(m_server.Url("/quotes"), "");
    const size_t colon = reply.body.find(':');
    return reply.status == 200 && colon != std::string::npos ? std::atoi(reply.body.c_str() + colon + 1) : -1;
  }
  bool WaitForStream() {
    return testsupport::PumpUntil([&] { return OpenStreams() >= 1; });
  }
  void PostTicks(const std::string& lines) { ASSERT_EQ(Post(m_server.Url("/quotes"), lines).status, 200); }
  static std::string Tick(const char* code, int market, double latest) {
    return std::string("{\"code\":\"") + code + "\",\"market\":" + std::to_string(market) +
           ",\"latest\":" + std::to_string(latest) + ",\"prev_close\":11.62,\"pe\":7.1,\"pb\":null}\n";
  }
  STK_PER* Record(const char* code, unsigned char market) { return m_centre->GetOneStkInfo(code, market); }

  testsupport::CTempFolder m_data;
  testbed::CTestbedProcess m_server{m_data.Native()};
};

TEST_F(DataHubQuotePush, APostedTickReachesOnlyItsSubscriberAfterTheRecordChangedAndNoneAfterCancel) {
  MakePushCentre(0);
  CRequester first, second;
  double latestWhenPushed = 0;
  first.onAnswer = [&](CRequester::CAnswer&) { latestWhenPushed = Record("600000", 1)->quote.dLatest; };
  EXPECT_EQ(Push(first, {Stock("600000", 1)}, true), 0);
  EXPECT_EQ(Push(second, {Stock("000001", 0), Stock("600036", 1)}, true), 0);
  ASSERT_TRUE(WaitForStream());

  PostTicks(Tick("600000", 1, 12.34));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !first.answers.empty(); }));
  const CRequester::CAnswer& push = first.answers[0];
  EXPECT_EQ(push.code, 105u);
  EXPECT_TRUE(push.onGuiThread);
  ASSERT_TRUE(push.narrowed);
  EXPECT_EQ(push.stocks, std::vector<_STOCK_DEFINE>{Stock("600000", 1)});
  EXPECT_EQ(push.subscribed, std::vector<_STOCK_DEFINE>{Stock("600000", 1)});
  EXPECT_DOUBLE_EQ(latestWhenPushed, 12.34);
  const STK_PER* record = Record("600000", 1);
  EXPECT_TRUE(record->bHasPe);
  EXPECT_DOUBLE_EQ(record->dPe, 7.1);
  EXPECT_FALSE(record->bHasPb);  // null: no value
  EXPECT_EQ(HeldHandles(push.handle), 0);

  // A stock of the second subscriber reaches it alone.
  PostTicks(Tick("600036", 1, 42.5));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !second.answers.empty(); }));
  EXPECT_EQ(second.answers[0].stocks, std::vector<_STOCK_DEFINE>{Stock("600036", 1)});
  EXPECT_EQ(first.answers.size(), 1u);

  // Cancelled: the record still follows the feed, the requester hears nothing.
  EXPECT_EQ(Push(first, {Stock("600000", 1)}, false), 0);
  PostTicks(Tick("600000", 1, 12.5));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Record("600000", 1)->quote.dLatest == 12.5; }));
  EXPECT_EQ(first.answers.size(), 1u);
  EXPECT_EQ(second.answers.size(), 1u);
}

TEST_F(DataHubQuotePush, TenTicksWithinTheIntervalGiveOnePushThatCarriesTheLastState) {
  MakePushCentre(300);
  CRequester requester;
  double latestWhenPushed = 0;
  requester.onAnswer = [&](CRequester::CAnswer&) { latestWhenPushed = Record("600000", 1)->quote.dLatest; };
  Push(requester, {Stock("600000", 1), Stock("000001", 0)}, true);
  ASSERT_TRUE(WaitForStream());

  std::string ticks;
  for (int i = 1; i <= 10; ++i) ticks += Tick("600000", 1, 12.0 + i / 100.0);
  PostTicks(ticks);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !requester.answers.empty(); }));
  testsupport::PumpFor(std::chrono::seconds(1));  // a second push would come within 300 ms
  ASSERT_EQ(requester.answers.size(), 1u);
  EXPECT_EQ(requester.answers[0].stocks, std::vector<_STOCK_DEFINE>{Stock("600000", 1)});
  EXPECT_DOUBLE_EQ(latestWhenPushed, 12.10);
}

// A feed that sends as fast as the socket takes it, pushed at once (interval 0): the reader
// keeps only the latest tick of each stock and the GUI thread takes them a turn at a time, so
// it never stands still for long, the subscriber keeps getting pushes and memory does not grow.
TEST_F(DataHubQuotePush, AFloodOfTicksLeavesTheGuiThreadAnsweringAndMemoryBounded) {
  std::string flood;
  for (int i = 0; i < 50; ++i) {
    flood += Tick("600000", 1, 12.0 + i / 100.0);
    flood += Tick("000001", 0, 10.0 + i / 100.0);
    flood += Tick("600036", 1, 40.0 + i / 100.0);
  }
  m_server.SetScript(R"({"rules":[{"path":"/quotes/stream","endless":true,"body":)" +
                     Json::valueToQuotedString(flood.c_str()) + "}]}");
  MakePushCentre(0);
  CRequester requester;
  // Each push takes a millisecond, as a dialog's update does.
  requester.onAnswer = [](CRequester::CAnswer&) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  Push(requester, {Stock("600000", 1), Stock("000001", 0)}, true);

  ASSERT_TRUE(testsupport::PumpUntil([&] { return requester.answers.size() >= 20; }));
  const long long residentBefore = testsupport::ResidentBytes();
  const size_t pushesBefore = requester.answers.size();
  testsupport::CUiThreadWatch gui;
  testsupport::PumpFor(std::chrono::seconds(3));  // three seconds of flood
  // The thread's waits for a CPU are left out: a loaded machine gives it fewer turns, never a
  // longer gap.
  EXPECT_TRUE(gui.CloseGap());
  EXPECT_LT(gui.Longest(), std::chrono::milliseconds(500));
  EXPECT_GT(requester.answers.size(), pushesBefore);
  // Unbounded, a flood takes gigabytes within seconds.
  EXPECT_LT(testsupport::ResidentBytes() - residentBefore, (256LL << 20) + testsupport::kSanitizerSlackBytes);
  // Each push names only subscribed stocks, each once.
  for (const CRequester::CAnswer& answer : requester.answers) {
    EXPECT_LE(answer.stocks.size(), 2u);
    EXPECT_EQ(std::set<_STOCK_DEFINE>(answer.stocks.begin(), answer.stocks.end()).size(), answer.stocks.size());
  }
  const double latest = Record("600000", 1)->quote.dLatest;
  EXPECT_TRUE(latest >= 12.0 && latest <= 12.49) << latest;
}

// A feed of garbage: the lines left out are logged in a few summaries, not one line each, and
// the stream is closed after a long run of them and opened again after pauses that grow.
TEST_F(DataHubQuotePush, AGarbageFeedIsSummedUpInTheLogAndReopenedAfterGrowingPauses) {
  const std::string marker = "garbage-" + std::to_string(getpid());
  std::string garbage;
  for (int i = 0; i < 100; ++i) garbage += marker + " no quote at all\n";
  m_server.SetScript(R"({"rules":[{"path":"/quotes/stream","endless":true,"body":)" +
                     Json::valueToQuotedString(garbage.c_str()) + "}]}");
  MakePushCentre(0);
  CRequester requester;
  Push(requester, {Stock("600000", 1)}, true);
  // When each stream was asked for, by the server's clock (a late look at the log moves nothing).
  const auto opened = [&] {
    std::vector<long long> when;
    const std::string stamp = "\"steadyMs\":";
    for (const std::string& line : m_server.LogLines()) {
      const size_t at = line.find(stamp);
      if (line.find("/quotes/stream") != std::string::npos && at != std::string::npos)
        when.push_back(std::stoll(line.substr(at + stamp.size())));
    }
    return when;
  };
  // Four streams: opened, and again after 250, 500 and 1000 ms at least.
  std::vector<long long> when;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return (when = opened()).size() >= 4; }));
  EXPECT_GE(when[2] - when[1], 450);
  EXPECT_GE(when[3] - when[2], 950);
  EXPECT_TRUE(requester.answers.empty());

  int summaries = 0, mentions = 0;
  std::istringstream log(RuntimeLog());
  for (std::string line; std::getline(log, line);) {
    if (line.find(marker) == std::string::npos) continue;
    ++mentions;
    if (line.find("quote lines left out: ") != std::string::npos) ++summaries;
  }
  EXPECT_GE(summaries, 1);
  EXPECT_LE(mentions, 3);  // some 4000 lines were left out
  EXPECT_NE(RuntimeLog().find("lines in a row that do not read and is closed"), std::string::npos);
}

TEST_F(DataHubQuotePush, TheStreamIsReadAgainAfterTheServerCameBack) {
  MakePushCentre(0);
  CRequester requester;
  Push(requester, {Stock("600000", 1)}, true);
  ASSERT_TRUE(WaitForStream());
  ASSERT_TRUE(m_server.Restart());
  ASSERT_TRUE(WaitForStream());  // opened again, after a pause
  PostTicks(Tick("600000", 1, 13.0));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !requester.answers.empty(); }));
  EXPECT_DOUBLE_EQ(Record("600000", 1)->quote.dLatest, 13.0);
}

TEST_F(DataHubQuotePush, ARequesterThatEndsTheCentreDuringItsPushEndsItAfterTheDelivery) {
  MakePushCentre(0);
  CRequester first, second;
  Push(first, {Stock("600000", 1)}, true);
  Push(second, {Stock("600000", 1)}, true);
  first.onAnswer = [&](CRequester::CAnswer&) { DropCentre(); };
  second.onAnswer = first.onAnswer;
  ASSERT_TRUE(WaitForStream());
  PostTicks(Tick("600000", 1, 12.6));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !first.answers.empty() || !second.answers.empty(); }));
  testsupport::PumpFor(std::chrono::seconds(1));
  EXPECT_FALSE(m_centre);
  EXPECT_EQ(m_env->m_pDataMgr, nullptr);
  // The line being delivered finished with the centre still there; then it ended.
  EXPECT_EQ(first.answers.size() + second.answers.size(), 2u);
}

TEST_F(DataHubQuotePush, ARequestWithoutItsRecordIsRefusedAndBadLinesChangeNothing) {
  MakePushCentre(0);
  CRequester requester;
  _APPLY_URL wrongRecord;
  EXPECT_EQ(m_centre->RequestCmd(requester.dataID(), REQUEST_CMD_PUSH_FAV_DATA, 0, &wrongRecord, false), -1);
  EXPECT_EQ(m_centre->RequestCmd(requester.dataID(), REQUEST_CMD_PUSH_FAV_DATA, 0, nullptr, false), -1);
  EXPECT_EQ(m_centre->RequestCmd(requester.dataID(), 77, 0, &wrongRecord, false), -1);

  CDataHubControl control(m_centre);
  const STK_PER* record = Record("600000", 1);
  const double latest = record->quote.dLatest, prevClose = record->quote.dPrevClose, pe = record->dPe;
  const bool hasPe = record->bHasPe, hasPb = record->bHasPb;
  // Numbers no quote can hold are refused whole: a negative price, a previous close of 0, a
  // value beyond 1e18 (a PE of 1e308 does not even fit the float it is handed over as).
  for (const char* line :
       {"not json", "[1,2]", R"({"code":"600000"})", R"({"code":"999999","market":1,"latest":1})",
        R"({"code":"60000000000000000000","market":1,"latest":1})", R"({"code":"600000","market":1,"latest":-0.01})",
        R"({"code":"600000","market":1,"latest":12,"prev_close":0})",
        R"({"code":"600000","market":1,"latest":12,"pe":1e308})", R"({"code":"600000","market":1,"latest":1e19})",
        R"({"code":"600000","market":1,"latest":12,"pb":"1"})"})
    EXPECT_FALSE(control.InjectQuote(line)) << line;
  EXPECT_EQ(m_centre->GetPeValue(1, "600000"), hasPe ? static_cast<float>(pe) : 0.0f);
  EXPECT_EQ(record->quote.dLatest, latest);
  EXPECT_EQ(record->bHasPb, hasPb);
  // Members left out keep their values; the record stays where it is.
  EXPECT_TRUE(control.InjectQuote(R"({"code":"600000","market":1,"latest":12.2})"));
  EXPECT_EQ(Record("600000", 1), record);
  EXPECT_DOUBLE_EQ(record->quote.dLatest, 12.2);
  EXPECT_DOUBLE_EQ(record->quote.dPrevClose, prevClose);
  EXPECT_EQ(record->bHasPe, hasPe);
  EXPECT_EQ(record->dPe, pe);
}

}  // namespace
}  // namespace datahub_test
