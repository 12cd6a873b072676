// What a page may not do: load past a certificate error, or use camera and microphone
// unless its window's host trusts its origin.

#include "BridgeTestSupport.h"

namespace {

using namespace core_testing;

class PageSafety : public BridgeTest {};

TEST_F(PageSafety, ACertificateErrorFailsTheLoadAndIsLogged) {
  CUntrustedHttps https;
  ASSERT_TRUE(https.Start());
  CRecordingClient client;
  EXPECT_EQ(OpenWindow(&client, https.Url("/web/bridge.html")), nullptr);  // the load failed
  EXPECT_NE(RuntimeLog().find("certificate error"), std::string::npos) << RuntimeLog();
  EXPECT_NE(RuntimeLog().find(https.Url("/web/bridge.html")), std::string::npos);
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(client.m_received.empty());
}

// The engine runs with a fake camera and microphone (QTWEBENGINE_CHROMIUM_FLAGS of the test).
TEST_F(PageSafety, OnlyTrustedOriginsGetCameraAndMicrophone) {
  CRecordingClient client;
  CKWWebPage* page = OpenWindow(&client, Web("bridge.html"));
  ASSERT_TRUE(page);
  auto ask = [&] {
    RunScript(page,
              "window.media = null; navigator.mediaDevices.getUserMedia({audio: true, video: true})"
              ".then(function () { window.media = 'granted'; }, function (e) { window.media = e.name; });");
    QString answer;
    PumpUntil([&] {
      answer = RunScript(page, "window.media").toString();
      return !answer.isEmpty();
    });
    return answer.toStdString();
  };
  EXPECT_EQ(ask(), "granted");
  ASSERT_TRUE(Navigate(page, OtherOrigin("bridge.html")));
  EXPECT_EQ(ask(), "NotAllowedError");
  EXPECT_NE(RuntimeLog().find("denied"), std::string::npos);
}

}  // namespace
