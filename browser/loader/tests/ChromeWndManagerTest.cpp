// The window manager in a client program linked with KWBrowserLoader.dll, in temporary
// installations whose core is a test library: binding, the thirteen forwarders, the unbound
// fallbacks with their log lines, and ownership of the window object.
#include <gtest/gtest.h>

#include "browser/loader/tests/LoaderInstallation.h"

using namespace loader_testing;

namespace {

// Every manager log line begins with this prefix; the expected lines below append the bracketed
// method name and the message after it.
const std::string kManager = "[CChromeWndManager] [CChromeWndManager]";
// clang-format off
const char* const kForwarders[] = {"HasBrowserCreated", "SafeClose", "ReloadPage", "StopLoadPage", "LoadURL",
                                   "GetCurrentURL", "GoBack", "CallWebJavascriptFunction", "SetRelatedContainerID",
                                   "GetRelatedContainerID", "GetBrowserID", "SetParentHandle", "LoadFailedURL"};
// clang-format on

TEST(ChromeWndManager, AManagerMadeFirstChoosesTheCoreAndForwardsEveryOperationUnchanged) {
  CLoaderInstallation installation;
  installation.AllLibraries();
  // The stored machine number 37 is what the core choice compares with the limit, and the log
  // check below expects the choice to land on the new core.
  installation.MachineNumber(37);

  // The host's "manager" command prints "bound" and then one line per forwarder in the order of
  // kForwarders, with a value after "=" only for operations that return one.
  auto run = installation.Run({"manager"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(
      run.output,
      "bound=1\nHasBrowserCreated=9\nSafeClose=10\nReloadPage\nStopLoadPage\nLoadURL=4\n"
      "GetCurrentURL=https://double.example/current?页\nGoBack\nCallWebJavascriptFunction\nSetRelatedContainerID\n"
      "GetRelatedContainerID=12648430\nGetBrowserID=19\nSetParentHandle\nLoadFailedURL=21\ndeleted\n");

  const std::vector<std::string> lines = installation.Lines();
  EXPECT_TRUE(
      InOrder(lines, {"[KWBrowserLoader] Init Config!", "[KWBrowserLoader] Decide to use [NewWebCefCore: cef109]!",
                      kManager + "[CreateCChromeWnd] succeed to get CreateCChromeWndInstance function."}));
  // No log line may contain "failed", so the factory and each of the thirteen forwarders found
  // their functions.
  for (const std::string& line : lines) EXPECT_EQ(line.find("failed"), std::string::npos) << line;

  // Every operation reached the one window object once, in order, with the host's arguments.
  const std::vector<Json::Value> calls = installation.Calls();
  // That makes 17 calls in all: two before the factory, which the loop skips by starting at index
  // 2, then the factory, the thirteen forwarders and the destructor.
  ASSERT_EQ(calls.size(), 2u + 1u + 13u + 1u);
  std::vector<std::string> names;
  for (size_t i = 2; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i]["library"].asString(), installation.Root(kNewCore));
    // Every call carries window 1, so all of them went to the single object the factory made.
    EXPECT_EQ(calls[i]["args"]["window"].asInt(), 1);
    names.push_back(calls[i]["call"].asString());
  }
  std::vector<std::string> expected{"CreateCChromeWndInstance"};
  expected.insert(expected.end(), std::begin(kForwarders), std::end(kForwarders));
  expected.push_back("~CChromeWndInterface");
  EXPECT_EQ(names, expected) << "deleting the manager deletes its window object once";

  // Takes the first recorded call with that name; at(0) throws if the call never happened.
  const auto args = [&](const char* call) { return testsupport::CallsNamed(calls, call).at(0)["args"]; };
  EXPECT_EQ(args("LoadURL")["url"], "https://host.example/page?中文");
  EXPECT_EQ(args("LoadURL")["allowNavigationFocus"], false);
  EXPECT_EQ(args("CallWebJavascriptFunction")["browserId"], 17);
  EXPECT_EQ(args("CallWebJavascriptFunction")["function"], "onHost");
  EXPECT_EQ(args("CallWebJavascriptFunction")["argument"], "arg 1");
  // Read back, the getter prints 12648430 in the output above, which is 0xC0FFEE in decimal.
  EXPECT_EQ(args("SetRelatedContainerID")["id"].asInt64(), 0xC0FFEE);
  EXPECT_EQ(args("SetParentHandle")["parent"].asInt64(), 0x2024);
}

TEST(ChromeWndManager, AnUnboundManagerLogsEachCallAndReturnsItsFallback) {
  const struct {
    const char* name;
    const char* core;  // as the new core, or null for none
    std::vector<std::string> binding;
  } cases[] = {
      {"no core", nullptr, {kManager + "[CChromeWndManager] failed to get m_hWebCefCoreDll，Error Code:# "}},
      {"no factory",
       kCoreWithoutFactory,
       {kManager + "[CreateCChromeWnd] failed to get CreateCChromeWndInstance function，Error Code:127 "}},
      {"the factory makes nothing",
       kCoreWithNullFactory,
       {kManager + "[CreateCChromeWnd] succeed to get CreateCChromeWndInstance function.",
        kManager + "[CreateCChromeWnd] failed to create ChromeWnd by [CreateCChromeWndInstance] function."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLoaderInstallation installation;
    // The engine library is always installed, but the core only when the case names one, so in "no
    // core" nothing sits at kNewCore.
    installation.Library(kEngine, kNewEngine);
    if (c.core) installation.Library(c.core, kNewCore);
    installation.MachineNumber(37);

    auto run = installation.Run({"manager"});
    EXPECT_EQ(run.code, 0);
    // The fallbacks are 0 for numbers and flags, "null" for the URL, and just the name for
    // operations that return nothing. They are the same for all three ways of failing to bind.
    EXPECT_EQ(run.output,
              "bound=0\nHasBrowserCreated=0\nSafeClose=0\nReloadPage\nStopLoadPage\nLoadURL=0\nGetCurrentURL=null\n"
              "GoBack\nCallWebJavascriptFunction\nSetRelatedContainerID\nGetRelatedContainerID=0\nGetBrowserID=0\n"
              "SetParentHandle\nLoadFailedURL=0\ndeleted\n");
    std::vector<std::string> expected = c.binding;
    // After the binding lines, each forwarder logs its own failure in kForwarders order.
    for (const char* name : kForwarders) expected.push_back(kManager + "[" + name + "] failed to get func.");
    EXPECT_TRUE(InOrder(installation.Lines(), expected));
    // Nothing past binding reached a library: the only calls recorded are loads and the factory
    // itself.
    for (const Json::Value& call : installation.Calls())
      EXPECT_TRUE(call["call"] == "load" || call["call"] == "CreateCChromeWndInstance") << call["call"];
  }
}

TEST(ChromeWndManager, ASecondCreateDeletesTheWindowObjectItReplaces) {
  CLoaderInstallation installation;
  installation.AllLibraries();
  installation.MachineNumber(37);

  auto run = installation.Run({"recreate"});
  EXPECT_EQ(run.output, "bound=1\ndeleted\n");
  std::vector<std::string> windowCalls;
  // Skips library loads and keys each window call by the object it went to.
  for (const Json::Value& call : installation.Calls())
    if (call["call"] != "load")
      windowCalls.push_back(call["call"].asString() + " " + call["args"]["window"].asString());
  // Window 1 is destroyed after both creates, so the second create deletes it. Window 2 goes last,
  // when the manager is deleted.
  EXPECT_EQ(windowCalls, (std::vector<std::string>{"CreateCChromeWndInstance 1", "CreateCChromeWndInstance 2",
                                                   "~CChromeWndInterface 1", "~CChromeWndInterface 2"}));
}

}  // namespace
