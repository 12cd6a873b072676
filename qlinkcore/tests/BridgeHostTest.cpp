// QLinkCore as the outside bridge sees it: a library loaded by file name whose three plain
// functions are bound by their undecorated names.
#include <gtest/gtest.h>

#include <QWeakPointer>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/win32.h"
#include "qshellkit/CKWBroadcastManager.h"
#include "qshellkit/IBroadcastClass.h"
#include "qshellkit/IDataRequestDelegate.h"

namespace {

// Each pointer type must match its export's real signature exactly: GetProcAddress gives an
// untyped address and nothing checks the types when the function is bound.
typedef bool (*IsExistRequestFn)(unsigned int requestId);
typedef bool (*SendDataFn)(unsigned int requestId, unsigned int code, int value);
typedef void (*BroadcastMsgFn)(int type, int value);

// Holds the module handle and the three bound functions. A field stays null when the library or
// that export is missing, and SetUp reports that.
struct Bridge {
  HMODULE module = nullptr;
  IsExistRequestFn isExistRequest = nullptr;
  SendDataFn sendData = nullptr;
  BroadcastMsgFn broadcastMsg = nullptr;
};

// Looks an export up by its exact, undecorated name. A name that is not found gives a null
// address, and the cast passes it on unchanged.
template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
  // Through the generic function pointer type, as Windows hosts cast FARPROC.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads the library once, on the first call. It is never freed, so the bound pointers stay valid
// through every later test. When loading fails, all three functions stay null.
const Bridge& Loaded() {
  static const Bridge bridge = [] {
    Bridge b;
    // SUITE_BIN_DIR and the file name join at compile time as adjacent literals. The UTF-8 path is
    // widened because LoadLibraryW takes UTF-16.
    b.module = LoadLibraryW(win32::Utf8ToWide(SUITE_BIN_DIR "/QLinkCore.dll").c_str());
    if (!b.module) return b;
    b.isExistRequest = Bind<IsExistRequestFn>(b.module, "isExistRequest");
    b.sendData = Bind<SendDataFn>(b.module, "sendData");
    b.broadcastMsg = Bind<BroadcastMsgFn>(b.module, "broadcastMsg");
    return b;
  }();
  return bridge;
}

class BridgeHost : public ::testing::Test {
 protected:
  // A failed ASSERT ends the test here, so no test body calls a null function pointer.
  void SetUp() override {
    ASSERT_NE(Loaded().module, nullptr) << "QLinkCore.dll did not load: error " << GetLastError();
    ASSERT_NE(Loaded().isExistRequest, nullptr);
    ASSERT_NE(Loaded().sendData, nullptr);
    ASSERT_NE(Loaded().broadcastMsg, nullptr);
  }
  const Bridge& bridge = Loaded();
};

// Gives a new broadcast type above 90000 on each call (the first is 90001), so each test registers
// receivers for types that no other test uses.
int FreshType() {
  static int next = 90000;
  return ++next;
}

// Records what the bridge hands over: the answer code and value, and the payload. The payload is
// held weakly in seen, so a test can tell whether it outlived the call, and strongly in kept only
// when asked.
class Requester : public IDataRequestDelegate {
 public:
  bool result = true;
  bool keepPayload = false;
  bool throwInstead = false;
  unsigned int code = 0;
  qint64 value = 0;
  QSharedPointer<IDataBase> kept;
  QWeakPointer<IDataBase> seen;

  // Throwing before anything is recorded lets a test see what sendData returns when the requester
  // fails.
  bool receiveData(unsigned int answerCode, QSharedPointer<IDataBase> data) override {
    if (throwInstead) throw std::runtime_error("requester failed");
    code = answerCode;
    auto* answer = dynamic_cast<IDataRecvBase*>(data.data());
    // INT64_MIN marks a payload that is not an IDataRecvBase. No int value sign-extended from 32
    // bits can equal it.
    value = answer ? answer->m_nValue : INT64_MIN;
    seen = data;
    if (keepPayload) kept = data;
    return result;
  }
};

// Records each broadcast value in arrival order. duringDelivery runs inside the bus's delivery,
// after the value is recorded, so a test can call the bridge again from there.
class Receiver : public IBroadcastClass {
 public:
  std::vector<qint64> values;
  std::function<void()> duringDelivery;
  bool keepPayload = false;
  bool throwInstead = false;
  BROADCAST_DATA kept;
  QWeakPointer<IBroadcastBase> seen;

  bool recvBroadcast(int, BROADCAST_DATA data) override {
    if (throwInstead) throw std::runtime_error("receiver failed");
    auto* lParam = dynamic_cast<IBroadcastLParam*>(data.data());
    values.push_back(lParam ? lParam->m_lParam : INT64_MIN);
    seen = data;
    if (keepPayload) kept = data;
    if (duringDelivery) duringDelivery();
    return true;
  }
};

// Negative ints must arrive sign-extended: -2 becomes qint64 -2, not 4294967294. INT_MIN and
// INT_MAX cover both ends, and the alternating results show that sendData returns the requester's
// own answer.
TEST_F(BridgeHost, SendDataCarriesCodeAndSignExtendedValueAndReturnsTheAnswer) {
  struct Case {
    unsigned int code;
    int value;
    bool result;
  };
  for (const Case& c : {Case{31, -2, true}, Case{105, -1, false}, Case{0, INT_MIN, true}, Case{7, INT_MAX, false}}) {
    Requester requester;
    requester.result = c.result;
    EXPECT_TRUE(bridge.isExistRequest(requester.dataID()));
    EXPECT_EQ(bridge.sendData(requester.dataID(), c.code, c.value), c.result);
    EXPECT_EQ(requester.code, c.code);
    EXPECT_EQ(requester.value, qint64(c.value));
  }
}

// A destroyed requester's id must no longer be found. An id taken from makeRequestID but given to
// no requester must not be found either, and neither may 0.
TEST_F(BridgeHost, UnknownOrDestroyedRequesterIsNotAnswered) {
  unsigned int id = 0;
  {
    Requester requester;
    id = requester.dataID();
  }
  EXPECT_FALSE(bridge.isExistRequest(id));
  EXPECT_FALSE(bridge.sendData(id, 1, 1));
  const unsigned int neverUsed = IDataRequestDelegate::makeRequestID();
  EXPECT_FALSE(bridge.isExistRequest(neverUsed));
  EXPECT_FALSE(bridge.sendData(neverUsed, 1, 1));
  EXPECT_FALSE(bridge.isExistRequest(0));
}

// Both receivers must see all three values, in the order they were sent, each widened exactly as
// in sendData.
TEST_F(BridgeHost, BroadcastCarriesSignExtendedValueToEveryReceiver) {
  const int type = FreshType();
  Receiver first, second;
  first.addRegisterBroadType(type);
  second.addRegisterBroadType(type);
  for (int value : {-1, INT_MIN, 7}) bridge.broadcastMsg(type, value);
  const std::vector<qint64> expected{-1, INT_MIN, 7};
  EXPECT_EQ(first.values, expected);
  EXPECT_EQ(second.values, expected);
}

// While a delivery is under way, a nested broadcastMsg returns without delivering anything,
// whether it uses the type being delivered or another one. Messages 2 and 3 never arrive. Sending
// 4 afterwards shows the dropped calls left nothing locked or queued.
TEST_F(BridgeHost, BroadcastFromInsideADeliveryIsDroppedAndReturns) {
  const int type = FreshType(), otherType = FreshType();
  Receiver sender, other;
  sender.addRegisterBroadType(type);
  other.addRegisterBroadType(otherType);
  sender.duringDelivery = [&] {
    bridge.broadcastMsg(otherType, 2);
    bridge.broadcastMsg(type, 3);
  };
  bridge.broadcastMsg(type, 1);
  EXPECT_EQ(sender.values, std::vector<qint64>{1});
  EXPECT_TRUE(other.values.empty());
  sender.duringDelivery = nullptr;
  bridge.broadcastMsg(otherType, 4);
  EXPECT_EQ(other.values, std::vector<qint64>{4});
}

// The payload travels as a shared pointer. When the receiver keeps no copy, seen is null once the
// call returns, so neither the bridge nor the bus keeps one either. With a copy, it survives.
TEST_F(BridgeHost, PayloadLivesAsLongAsAReceiverKeepsIt) {
  for (bool keep : {false, true}) {
    Requester requester;
    requester.keepPayload = keep;
    bridge.sendData(requester.dataID(), 1, 1);
    EXPECT_EQ(requester.seen.isNull(), !keep) << "answer, kept: " << keep;

    const int type = FreshType();
    Receiver receiver;
    receiver.keepPayload = keep;
    receiver.addRegisterBroadType(type);
    bridge.broadcastMsg(type, 1);
    EXPECT_EQ(receiver.seen.isNull(), !keep) << "broadcast, kept: " << keep;
  }
}

// A throwing requester turns into false from sendData. After a throwing receiver, the second
// broadcast of the same type still reaches it, which shows the delivery mark was cleared when the
// exception left.
TEST_F(BridgeHost, AThrowingReceiverStaysOnTheQtSide) {
  Requester requester;
  requester.throwInstead = true;
  EXPECT_FALSE(bridge.sendData(requester.dataID(), 1, 1));

  const int type = FreshType();
  Receiver thrower, after;
  thrower.throwInstead = true;
  thrower.addRegisterBroadType(type);
  after.addRegisterBroadType(FreshType());
  bridge.broadcastMsg(type, 1);
  thrower.throwInstead = false;
  bridge.broadcastMsg(type, 2);
  EXPECT_EQ(thrower.values, std::vector<qint64>{2}) << "the bus is not left locked";
}

}  // namespace
