/*
 * These tests check the process-wide registry that maps request ids to callbacks. Building an
 * IDataRequestDelegate takes an id from RequestIdSequence and registers the requester under it,
 * and destroying it removes that entry. Deliver looks a callback up by id and invokes it outside
 * the lookup. Requester counts answers, records the last code and value, and can run one action
 * during an answer, which is used to create and destroy requesters mid-delivery. Only tests that
 * start in a program copy check absolute ids; the others compare ids with one another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "qshellkit/IDataRequestDelegate.h"
#include "qshellkit/RequestHelper.h"
#include "qshellkit/RequestIdSequence.h"
#include "testsupport/ProgramCopy.h"

static_assert(!std::is_copy_constructible_v<IDataRequestDelegate> && !std::is_copy_assignable_v<IDataRequestDelegate>,
              "a copied requester would share its source's id");

namespace {

using RequestDelegate = RequestHelper::RequestDelegate;

// The registry is a singleton shared by every test in the process, so ids added by hand are
// removed again.
RequestHelper& Registry() { return RequestHelper::getInstance(); }

// receiveData recovers m_nValue through a dynamic_cast to IDataRecvBase.
QSharedPointer<IDataBase> Answer(qint64 value) {
  auto* answer = new IDataRecvBase;
  answer->m_nValue = value;
  return QSharedPointer<IDataBase>(answer);
}

class Requester : public IDataRequestDelegate {
 public:
  explicit Requester(bool result = true) : m_result(result) {}

  // Runs once, in the next answer. It may destroy the requester.
  std::function<void()> onNextAnswer;
  unsigned int lastCode = 0;
  qint64 lastValue = 0;
  int answers = 0;

  // The result is read and the action moved out and cleared before the action runs. If the action
  // destroys this requester, nothing after it touches a member.
  bool receiveData(unsigned int code, QSharedPointer<IDataBase> data) override {
    ++answers;
    lastCode = code;
    if (auto* value = dynamic_cast<IDataRecvBase*>(data.data())) lastValue = value->m_nValue;
    const bool result = m_result;
    std::function<void()> action = std::move(onNextAnswer);
    onNextAnswer = nullptr;
    if (action) action();
    return result;
  }

 private:
  bool m_result;
};

// This lets a case register a requester's receiveData under an id of its own choosing, apart from
// the requester's own id.
RequestDelegate CallbackOf(Requester& requester) {
  return RequestDelegate(
      new KWDelegate::local::MemberCallback<IDataRequestDelegate, bool(unsigned int, QSharedPointer<IDataBase>)>(
          &requester, &IDataRequestDelegate::receiveData));
}

// Delivers as the bridge does: copy out under the registry's lock, invoke outside it.
bool Deliver(unsigned int id, unsigned int code, qint64 value) {
  RequestDelegate callback;
  // For an unknown id nothing is invoked and Deliver answers false.
  if (!Registry().getRequest(id, callback)) return false;
  return callback.invoke(code, Answer(value));
}

TEST(RequestRegistry, FirstRequestersOfAProcessGetIdsFromTheBottomUp) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  Requester first, second;
  // Ids run consecutively. makeRequestID at 626 uses one as well, so the third requester gets
  // 0x40000004 rather than 0x40000003.
  EXPECT_EQ(first.dataID(), 0x40000001u);
  EXPECT_EQ(second.dataID(), 0x40000002u);
  EXPECT_EQ(IDataRequestDelegate::makeRequestID(), 0x40000003u);
  Requester third;
  EXPECT_EQ(third.dataID(), 0x40000004u);
}

TEST(RequestRegistry, IdSequenceWrapsPastTheTopToTheNextFreeId) {
  using namespace RequestIdSequence;
  struct Case {
    const char* what;
    quint32 last;
    std::set<quint32> inUse;
    quint32 expected;
  };
  const Case cases[] = {
      {"first id", BEFORE_FIRST, {}, FIRST},
      {"next higher id", FIRST + 6, {}, FIRST + 7},
      {"the top itself", LAST - 1, {}, LAST},
      {"past the top, from the bottom", LAST, {}, FIRST},
      {"past the top, skipping ids in use", LAST, {FIRST, FIRST + 1}, FIRST + 2},
      {"a taken top wraps at once", LAST - 1, {LAST, FIRST}, FIRST + 1},
      {"an id registered by hand is skipped", FIRST + 4, {FIRST + 5}, FIRST + 6},
  };
  for (const Case& c : cases) {
    quint32 last = c.last;
    // next moves last on in place, past ids the predicate reports in use, and wraps from LAST to
    // FIRST. For example, from LAST-1 with LAST and FIRST taken, it skips both and stops at
    // FIRST+1.
    EXPECT_EQ(next(last, [&](quint32 id) { return c.inUse.count(id) > 0; }), c.expected) << c.what;
    EXPECT_EQ(last, c.expected) << c.what;
  }
}

TEST(RequestRegistry, NewRequesterSkipsAnIdTakenByHand) {
  Requester before;
  Requester placeholder;
  RequestDelegate taken = CallbackOf(placeholder);
  // The three requesters' ids are consecutive, so the next free id lies two above before's.
  const unsigned int handId = before.dataID() + 2;  // placeholder took +1
  ASSERT_TRUE(Registry().addRequest(handId, taken));
  Requester after;
  // The id registered by hand is skipped, and the delivery reaches only after.
  EXPECT_EQ(after.dataID(), handId + 1);
  EXPECT_TRUE(Deliver(after.dataID(), 1, 5));
  EXPECT_EQ(after.answers, 1);
  EXPECT_EQ(placeholder.answers, 0);
  Registry().removeRequest(handId);
}

TEST(RequestRegistry, AnswerReachesTheOverrideAndReturnsItsResult) {
  for (bool result : {true, false}) {
    Requester requester(result);
    EXPECT_TRUE(Registry().isExistRequest(requester.dataID()));
    // Deliver returns whatever receiveData answered, for both true and false.
    EXPECT_EQ(Deliver(requester.dataID(), 31, -2), result);
    EXPECT_EQ(requester.lastCode, 31u);
    EXPECT_EQ(requester.lastValue, -2);
  }
}

TEST(RequestRegistry, DestroyedRequesterIsGone) {
  unsigned int id = 0;
  {
    Requester requester;
    id = requester.dataID();
  }
  RequestDelegate out;
  // Once the requester is destroyed, both lookups fail and nothing can be delivered to its id.
  EXPECT_FALSE(Registry().getRequest(id, out));
  EXPECT_FALSE(Registry().isExistRequest(id));
  EXPECT_FALSE(Deliver(id, 1, 1));
}

TEST(RequestRegistry, SecondRegistrationOfAnIdIsRefusedAndTheFirstStays) {
  Requester first, second;
  const unsigned int id = IDataRequestDelegate::makeRequestID();
  RequestDelegate a = CallbackOf(first), b = CallbackOf(second);
  EXPECT_TRUE(Registry().addRequest(id, a));
  // A duplicate id is refused, and the lookup below still returns the first callback.
  EXPECT_FALSE(Registry().addRequest(id, b));
  RequestDelegate out;
  ASSERT_TRUE(Registry().getRequest(id, out));
  EXPECT_TRUE(out.equals(a));
  first.addRecvImpl();  // its own id is taken by itself already: no change
  EXPECT_TRUE(Deliver(first.dataID(), 1, 1));
  EXPECT_EQ(first.answers, 1);
  Registry().removeRequest(id);
}

TEST(RequestRegistry, LookupOfAMissingIdLeavesTheOutputAlone) {
  Requester requester;
  RequestDelegate out = CallbackOf(requester);
  const RequestDelegate before = out;
  const unsigned int unused = IDataRequestDelegate::makeRequestID();
  // On a miss, getRequest leaves the output delegate as it was.
  EXPECT_FALSE(Registry().getRequest(unused, out));
  EXPECT_TRUE(out.equals(before));
}

TEST(RequestRegistry, AnswerMayCreateAndDestroyRequesters) {
  auto receiver = std::make_unique<Requester>();
  auto victim = std::make_unique<Requester>();
  std::unique_ptr<Requester> created;
  const unsigned int victimId = victim->dataID();
  const unsigned int receiverId = receiver->dataID();
  // During the answer, a requester is created and two are destroyed, including the one being
  // answered.
  receiver->onNextAnswer = [&] {
    created = std::make_unique<Requester>();
    victim.reset();
    receiver.reset();  // itself
  };
  // This is still true: the result was read before the action destroyed the receiver.
  EXPECT_TRUE(Deliver(receiverId, 7, 0));
  EXPECT_FALSE(Registry().isExistRequest(victimId));
  EXPECT_FALSE(Registry().isExistRequest(receiverId));
  ASSERT_TRUE(created);
  // The new id is above the destroyed one, so freed ids are not handed out again at once.
  EXPECT_GT(created->dataID(), victimId);
  EXPECT_TRUE(Deliver(created->dataID(), 8, 3));
  EXPECT_EQ(created->lastValue, 3);
}

// Set up before main, so destroyed after the registry at exit.
std::unique_ptr<Requester> g_exitSurvivor;

TEST(RequestRegistry, ARequesterDestroyedAfterTheRegistryAtExitLeavesItAlone) {
  TESTSUPPORT_IN_PROGRAM_COPY();
  // The registry is reported alive here; the requester made below stays until it is destroyed at
  // exit.
  EXPECT_EQ(RequestHelperAliveMarker.load(), REQUEST_HELPER_ALIVE);
  g_exitSurvivor = std::make_unique<Requester>();
}

}  // namespace
