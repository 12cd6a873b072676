/*
 * Tests KWDelegate::delegate, a list of callbacks invoked in the order they were added whose
 * result is the last one's, and MemberCallback, which binds an object, a member function and an
 * ownership flag. Target logs "name:value" into a shared vector and returns a fixed result;
 * Derived overrides hit to check virtual dispatch. The cases cover empty delegates, clones,
 * equality in both directions, assignment, shared-pointer arguments and when an owned target is
 * deleted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qshellkit/KWDelegate.h"

namespace {

using Sig = bool(int);
using Delegate = KWDelegate::delegate<Sig>;

class Target {
 public:
  Target(std::string name, std::vector<std::string>* log, bool result = true)
      : m_name(std::move(name)), m_log(log), m_result(result) {}
  // Counts destructions, so the ownership test can tell whether a callback deleted its target.
  virtual ~Target() { ++s_destroyed; }
  virtual bool hit(int value) {
    if (m_log) m_log->push_back(m_name + ":" + std::to_string(value));
    return m_result;
  }
  bool other(int) { return false; }

  static int s_destroyed;

 protected:
  std::string m_name;
  std::vector<std::string>* m_log;
  bool m_result;
};
int Target::s_destroyed = 0;

class Derived : public Target {
 public:
  using Target::Target;
  bool hit(int value) override {
    m_log->push_back("derived:" + std::to_string(value));
    return false;
  }
};

// Returns a heap callback the caller passes to a delegate or deletes itself, here mostly through
// unique_ptr.
KWDelegate::local::MemberCallback<Target, Sig>* Bind(Target* target, bool (Target::*member)(int) = &Target::hit,
                                                     int ownership = KWDelegate::CALLBACK_NOT_OWNED) {
  return new KWDelegate::local::MemberCallback<Target, Sig>(target, member, ownership);
}

// Binds each target's hit in list order; each Bind result goes to add and is not deleted here.
Delegate Of(std::initializer_list<Target*> targets) {
  Delegate d;
  for (Target* t : targets) d.add(Bind(t));
  return d;
}

TEST(Delegate, EmptyDelegateReturnsFalseAndCallsNothing) {
  Delegate empty;
  EXPECT_FALSE(empty.invoke(1));
  EXPECT_TRUE(empty.empty());
}

TEST(Delegate, CallsFirstAddedFirstAndReturnsTheLastAddedResult) {
  struct Case {
    std::vector<bool> results;  // of A, B, C in the order they are added
    bool expected;
  };
  // First case: A and B return true and C false, so invoke gives false; the second case flips that
  // and gives true.
  for (const Case& c : {Case{{true, true, false}, false}, Case{{false, false, true}, true}}) {
    std::vector<std::string> log;
    Target a("A", &log, c.results[0]), b("B", &log, c.results[1]), cc("C", &log, c.results[2]);
    Delegate d = Of({&a, &b, &cc});
    EXPECT_EQ(d.invoke(7), c.expected);
    EXPECT_EQ(log, (std::vector<std::string>{"A:7", "B:7", "C:7"}));

    // A clone keeps the order.
    log.clear();
    // clone returns a new Callback that the caller must delete.
    std::unique_ptr<Delegate::Callback> copy(d.clone());
    EXPECT_EQ(copy->invoke(8), c.expected);
    EXPECT_EQ(log, (std::vector<std::string>{"A:8", "B:8", "C:8"}));
  }
}

// The last callback may take the delegate's own copy of a shared argument, but no earlier one
// may take what a later one still needs, and no reference outlives the call.
TEST(Delegate, EveryCallbackReceivesASharedArgumentAndNoneKeepsIt) {
  using Shared = std::shared_ptr<int>;
  struct Reader {
    std::vector<int> seen;  // the value, or -1 for an empty pointer
    // Takes the pointer by value, so each call works on its own copy of the shared_ptr.
    bool read(Shared value) {
      seen.push_back(value ? *value : -1);
      return true;
    }
  };
  Reader a, b, c;
  KWDelegate::delegate<bool(Shared)> d;
  for (Reader* r : {&a, &b, &c}) d.add(new KWDelegate::local::MemberCallback<Reader, bool(Shared)>(r, &Reader::read));
  const Shared payload = std::make_shared<int>(7);
  EXPECT_TRUE(d.invoke(payload));
  EXPECT_TRUE(d.invoke(payload));
  for (Reader* r : {&a, &b, &c}) EXPECT_EQ(r->seen, (std::vector<int>{7, 7}));
  // A use_count of 1 after both invokes shows that no copy of the pointer is left in the delegate
  // or the readers.
  EXPECT_EQ(payload.use_count(), 1);
}

TEST(Delegate, VirtualMemberRunsTheMostDerivedOverride) {
  std::vector<std::string> log;
  Derived derived("base", &log, true);
  Delegate d(Bind(&derived));
  // Bound through &Target::hit, yet Derived's override runs and its false becomes the delegate's
  // result.
  EXPECT_FALSE(d.invoke(3));
  EXPECT_EQ(log, std::vector<std::string>{"derived:3"});
}

TEST(Delegate, Equality) {
  Target a("A", nullptr), b("B", nullptr), c("C", nullptr), twin("A", nullptr);
  const Delegate abc = Of({&a, &b, &c});
  std::unique_ptr<Delegate::Callback> clone(abc.clone());
  std::unique_ptr<Delegate::Callback> sameA(Bind(&a)), sameA2(Bind(&a)), twinA(Bind(&twin)),
      otherMember(Bind(&a, &Target::other));

  struct Case {
    const char* what;
    const Delegate::Callback& left;
    const Delegate::Callback& right;
    bool equal;
  };
  // Delegates compare callback by callback in order; member callbacks compare by object address
  // and member, so twin, with the same name, differs.
  const Delegate cba = Of({&c, &b, &a}), ab = Of({&a, &b}), empty1, empty2;
  // The last case shows a single callback never equals a delegate holding the same one, so the
  // kind of callback counts as well.
  const Case cases[] = {
      {"clone", abc, *clone, true},
      {"same callbacks in another order", abc, cba, false},
      {"a shorter list", abc, ab, false},
      {"two empty delegates", empty1, empty2, true},
      {"same object and member", *sameA, *sameA2, true},
      {"another object of the same class", *sameA, *twinA, false},
      {"another member of the same object", *sameA, *otherMember, false},
      {"a member callback and a delegate holding it", *sameA, Of({&a}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.left.equals(c.right), c.equal) << c.what;
    // Each pair is checked both ways, so equals must give the same answer from either side.
    EXPECT_EQ(c.right.equals(c.left), c.equal) << c.what << " (reversed)";
  }
}

TEST(Delegate, AssignmentReplacesTheListAndSelfAssignmentKeepsIt) {
  std::vector<std::string> log;
  Target a("A", &log), b("B", &log);
  Delegate d = Of({&a});
  const Delegate other = Of({&b});
  d = other;
  EXPECT_TRUE(d.equals(other));
  Delegate& same = d;
  // Self-assignment keeps the list: the invoke below still reaches B, exactly once.
  d = same;
  EXPECT_TRUE(d.invoke(1));
  EXPECT_EQ(log, std::vector<std::string>{"B:1"});
}

TEST(Delegate, OnlyAnOwningCallbackDeletesTheObjectWithItsLastCopy) {
  struct Case {
    int ownership;
    int destroyedAtLastCopy;
  };
  // With CALLBACK_OWNED the target is deleted when the last of the three copies goes; with
  // CALLBACK_NOT_OWNED the test deletes it itself at the end.
  for (const Case& c : {Case{KWDelegate::CALLBACK_NOT_OWNED, 0}, Case{KWDelegate::CALLBACK_OWNED, 1}}) {
    auto* target = new Target("T", nullptr);
    Target::s_destroyed = 0;
    auto* original = Bind(target, &Target::hit, c.ownership);
    auto* first = original->clone();
    auto* second = first->clone();
    // The original and the second clone go first, so a deletion at this point would show a copy
    // had deleted the target while another still used it.
    delete original;
    delete second;
    EXPECT_EQ(Target::s_destroyed, 0) << "a copy is still alive";
    EXPECT_TRUE(first->invoke(1));
    delete first;
    EXPECT_EQ(Target::s_destroyed, c.destroyedAtLastCopy) << "ownership " << c.ownership;
    if (c.ownership == KWDelegate::CALLBACK_NOT_OWNED) delete target;
  }
}

}  // namespace
