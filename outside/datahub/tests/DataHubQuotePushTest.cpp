// Command 105 against the quote feed of a testbed-server the test starts: a posted tick
// changes its stock's record and then reaches the subscribers of that stock only; a cancel
// ends the pushes; ticks are pushed at most once per push interval, the last state always
// arriving; a server that went down is read again once it is back.
#include <chrono>
#include <string>

#include "DataHubTestSupport.h"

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
  for (const char* line : {"not json", "[1,2]", R"({"code":"600000"})", R"({"code":"999999","market":1,"latest":1})",
                           R"({"code":"60000000000000000000","market":1,"latest":1})"})
    EXPECT_FALSE(control.InjectQuote(line)) << line;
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
