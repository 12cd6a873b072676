/*
 * Tests the process-wide broadcast bus. Receivers built with ascending ids register for a type,
 * and broadcastMsg calls the show set first and then the rest. The cases check what happens when,
 * during a delivery, a receiver registers, is destroyed, leaves the show set, broadcasts again,
 * renames itself or throws. Each test takes a fresh type because the bus keeps a type's key after
 * its receivers go. Tests that release the bus or depend on destruction at exit run in a program
 * copy, so their state never reaches the other tests.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "qshellkit/CKWBroadcastManager.h"
#include "qshellkit/IBroadcastClass.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"

// Checked at compile time, so a change that makes IBroadcastClass copyable fails the build rather
// than a test.
static_assert(!std::is_copy_constructible_v<IBroadcastClass> && !std::is_copy_assignable_v<IBroadcastClass>,
              "a copied receiver would share its source's id");

namespace {

using Log = std::vector<std::string>;

CKWBroadcastManager& Bus() { return CKWBroadcastManager::getInstance(); }

// Types keep their key on the bus for good, so every test takes types nobody used before.
int FreshType() {
  // Pre-incremented from 70000, so the first type handed out is 70001 and no two calls return the
  // same value.
  static std::atomic<int> next{70000};
  return ++next;
}

// Each delivery gets a new payload; the value 1 plays no part in any check.
BROADCAST_DATA Payload() { return BROADCAST_DATA(new IBroadcastLParam(1)); }

class LoggingReceiver : public IBroadcastClass {
 public:
  LoggingReceiver(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

  // Runs once, in the next delivery, after the call is logged. It may destroy the receiver.
  std::function<void()> onNextDelivery;

  // The name is logged before the action runs. The action is moved out and the member cleared
  // first, so it fires once and a receiver destroyed by it touches no member afterwards.
  bool recvBroadcast(int, BROADCAST_DATA) override {
    m_log.push_back(m_name);
    std::function<void()> action = std::move(onNextDelivery);
    onNextDelivery = nullptr;
    if (action) action();
    return true;
  }

 private:
  std::string m_name;
  Log& m_log;
};

class ThrowingReceiver : public IBroadcastClass {
 public:
  bool recvBroadcast(int, BROADCAST_DATA) override { throw std::runtime_error("receiver failed"); }
};

// Receivers r0, r1, ... constructed in that order, so their ids ascend with the index.
struct Scene {
  // Nothing is registered here; tests call registerAll or register chosen receivers themselves.
  explicit Scene(int count) {
    for (int i = 0; i < count; ++i)
      receivers.push_back(std::make_unique<LoggingReceiver>("r" + std::to_string(i), log));
  }
  void registerAll() {
    for (auto& r : receivers) r->addRegisterBroadType(type);
  }
  // Clears the log first, so the result holds only this message's calls, and expects the bus to
  // accept the type.
  Log deliver() {
    log.clear();
    EXPECT_TRUE(Bus().broadcastMsg(type, Payload()));
    return log;
  }

  int type = FreshType();
  Log log;
  std::vector<std::unique_ptr<LoggingReceiver>> receivers;
  // A receiver made during a delivery, held by the scene so it outlives the action that created
  // it.
  std::unique_ptr<LoggingReceiver> extra;
};

// With no registration the type is refused; once its only receiver is destroyed the type is still
// accepted but calls nobody.
TEST(BroadcastBus, TypeNobodyRegisteredIsRefusedAndAnEmptiedTypeDeliversToNobody) {
  Scene s(1);
  EXPECT_FALSE(Bus().broadcastMsg(s.type, Payload()));
  s.registerAll();
  s.receivers.clear();
  EXPECT_TRUE(Bus().broadcastMsg(s.type, Payload()));
  EXPECT_TRUE(s.log.empty());
}

TEST(BroadcastBus, DeliversShowSetFirstThenTheRestEachInIdOrder) {
  struct Case {
    const char* what;
    std::vector<int> registerOrder;
    std::vector<int> outOfShowSet;
    Log expected;
  };
  // Third case: r3 and r9 stay in the show set and come first, in id order, then r0 and r6, also
  // in id order.
  const Case cases[] = {
      {"ascending id whatever the registration order", {5, 2, 9}, {}, {"r2", "r5", "r9"}},
      {"a receiver out of the show set comes last", {5, 2, 9}, {2}, {"r5", "r9", "r2"}},
      {"the second pass keeps id order too", {0, 3, 6, 9}, {6, 0}, {"r3", "r9", "r0", "r6"}},
      {"registering twice keeps one entry", {2, 2, 5}, {}, {"r2", "r5"}},
  };
  for (const Case& c : cases) {
    Scene s(10);
    for (int i : c.registerOrder) s.receivers[i]->addRegisterBroadType(s.type);
    // Every receiver not removed here counts as in the show set, as the first case's expected
    // order shows.
    for (int i : c.outOfShowSet) Bus().removeShowId(s.receivers[i]->broadId());
    EXPECT_EQ(s.deliver(), c.expected) << c.what;
  }
}

TEST(BroadcastBus, ChangesMadeDuringADelivery) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> act;  // run by r0 during the first delivery
    Log first;
    Log next;
  };
  const Log all{"r0", "r1", "r2"};
  // Each action runs inside r0's call. For example, when r0 takes itself out of the show set, r1
  // and r2 follow and r0 is called again in the second pass; the next message has r1, r2, r0.
  const Case cases[] = {
      {"a receiver registered meanwhile gets only the next message",
       [](Scene& s) {
         s.extra = std::make_unique<LoggingReceiver>("new", s.log);
         s.extra->addRegisterBroadType(s.type);
       },
       all,
       {"r0", "r1", "r2", "new"}},
      {"a later receiver destroyed meanwhile is not called",
       [](Scene& s) { s.receivers[2].reset(); },
       {"r0", "r1"},
       {"r0", "r1"}},
      {"a receiver may destroy itself in its own delivery",
       [](Scene& s) { s.receivers[0].reset(); },
       all,
       {"r1", "r2"}},
      {"a receiver registered and destroyed meanwhile never joins",
       [](Scene& s) {
         s.extra = std::make_unique<LoggingReceiver>("new", s.log);
         s.extra->addRegisterBroadType(s.type);
         s.extra.reset();
       },
       all, all},
      {"a later receiver taken out of the show set moves to the second pass",
       [](Scene& s) { Bus().removeShowId(s.receivers[1]->broadId()); },
       {"r0", "r2", "r1"},
       {"r0", "r2", "r1"}},
      {"a receiver taking itself out of the show set is called again in the second pass",
       [](Scene& s) { Bus().removeShowId(s.receivers[0]->broadId()); },
       {"r0", "r1", "r2", "r0"},
       {"r1", "r2", "r0"}},
      {"a nested broadcast is refused and calls nobody",
       [](Scene& s) { EXPECT_FALSE(Bus().broadcastMsg(s.type, Payload())); }, all, all},
      {"renaming receivers meanwhile does not block the delivery",
       [](Scene& s) {
         s.receivers[0]->setBroadName("renamed");
         s.receivers[2]->setBroadName("renamed too");
       },
       all, all},
      {"a broadcast from another thread meanwhile is refused",
       [](Scene& s) {
         bool accepted = true;
         // The other thread's broadcast comes while this thread is still delivering and returns
         // false at once, so the join cannot hang.
         std::thread other([&] { accepted = Bus().broadcastMsg(s.type, Payload()); });
         other.join();
         EXPECT_FALSE(accepted);
       },
       all, all},
      {"a registration from another thread meanwhile waits for the end",
       [](Scene& s) {
         // The thread is joined inside the delivery, so the registration returns before the
         // delivery ends; the expected logs show it counts only from the next message.
         std::thread other([&] {
           s.extra = std::make_unique<LoggingReceiver>("new", s.log);
           s.extra->addRegisterBroadType(s.type);
         });
         other.join();
       },
       all,
       {"r0", "r1", "r2", "new"}},
  };
  for (const Case& c : cases) {
    Scene s(3);
    s.registerAll();
    // Captures s and c by reference; both outlive the two deliveries below.
    s.receivers[0]->onNextDelivery = [&] { c.act(s); };
    EXPECT_EQ(s.deliver(), c.first) << c.what;
    EXPECT_EQ(s.deliver(), c.next) << c.what << " (next message)";
  }
}

// The thrower has the higher id, so r0 is called first, then the exception leaves broadcastMsg;
// the later delivery shows the bus still accepts messages.
TEST(BroadcastBus, AReceiverThatThrowsDoesNotLeaveTheBusLocked) {
  Scene s(1);
  s.registerAll();
  auto thrower = std::make_unique<ThrowingReceiver>();
  thrower->addRegisterBroadType(s.type);
  EXPECT_THROW(Bus().broadcastMsg(s.type, Payload()), std::runtime_error);
  thrower.reset();
  EXPECT_EQ(s.deliver(), Log{"r0"});
}

// Emitting sg_broadcastMsg with r1's id reaches r1 alone, and only once processEvents runs the
// queued call; r0, registered too, is never called.
TEST(BroadcastBus, QueuedSignalDeliversOneReceiverFromTheEventLoop) {
  testsupport::CQtApplication app;
  Scene s(2);
  s.registerAll();
  emit Bus().sg_broadcastMsg(s.receivers[1]->broadId(), s.type, Payload());
  EXPECT_TRUE(s.log.empty()) << "delivered only when the event loop runs";
  QCoreApplication::processEvents();
  EXPECT_EQ(s.log, Log{"r1"});
}

TEST(BroadcastBus, ReleasingFromInsideADeliveryStopsItWithoutDeadlock) {
  // Releasing the bus cannot be undone for later tests, so this runs in its own program copy.
  TESTSUPPORT_IN_PROGRAM_COPY();
  Scene s(3);
  s.registerAll();
  // releaseDelegate inside r0's call stops this delivery after r0 and empties the type's
  // receivers, but keeps the type known.
  s.receivers[0]->onNextDelivery = [] { Bus().releaseDelegate(); };
  EXPECT_EQ(s.deliver(), Log{"r0"});
  EXPECT_EQ(s.deliver(), Log{}) << "the type stays known with nobody left";

  s.registerAll();
  // Release inside the call stops the delivery as well, and the bus refuses the type afterwards.
  s.receivers[0]->onNextDelivery = [] { Bus().Release(); };
  EXPECT_EQ(s.deliver(), Log{"r0"});
  s.log.clear();
  EXPECT_FALSE(Bus().broadcastMsg(s.type, Payload()));
  EXPECT_TRUE(s.log.empty());
}

TEST(BroadcastBus, ReleasedBusRefusesEveryType) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  Scene s(2);
  s.registerAll();
  Bus().Release();
  // Registering after Release does not make a type known again.
  s.receivers[0]->addRegisterBroadType(s.type + 1);
  // The released bus refuses registered, newly registered, never-used, zero and negative types
  // alike.
  for (int type : {s.type, s.type + 1, FreshType(), 0, -1}) EXPECT_FALSE(Bus().broadcastMsg(type, Payload())) << type;
  EXPECT_TRUE(s.log.empty());
}

// Set up before main, so destroyed after the bus at exit.
Log g_exitLog;
std::unique_ptr<LoggingReceiver> g_exitSurvivor;

// The real check comes when the program copy exits: g_exitSurvivor, still registered, is destroyed
// after the bus and must not touch it, or the copy does not exit normally.
TEST(BroadcastBus, AReceiverDestroyedAfterTheBusAtExitLeavesItAlone) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  g_exitSurvivor = std::make_unique<LoggingReceiver>("survivor", g_exitLog);
  g_exitSurvivor->addRegisterBroadType(FreshType());
}

}  // namespace
