// Counted objects as the modules rely on them: the count, the one interface answered, the
// owned name, the packager's life and its narrowing across a library border.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CPackager.h"
#include "MsgMonitorEvent.h"
#include "platform/win32.h"

namespace {

// A packager whose count and end the test can see.
class CProbe : public CPackager<int> {
 public:
  explicit CProbe(int* ended) : m_ended(ended) {}
  ~CProbe() override { ++*m_ended; }
  LONG Count() const { return m_refCount; }

 private:
  int* m_ended;
};

TEST(CountedObject, QueryInterfaceAnswersOnlyIUnknownAndLeavesTheOutPointerOtherwise) {
  int ended = 0;
  auto* probe = new CProbe(&ended);
  probe->AddRef();
  IID almost = IID_IUnknown;
  almost.Data4[7] ^= 1;
  const IID others[] = {IID{}, almost, {0x24E3A78E, 0xB70D, 0x42F7, {0x8C, 0x4D, 0x6C, 0x49, 0x0F, 0x7E, 0x49, 0xAB}}};
  for (const IID& other : others) {
    void* out = reinterpret_cast<void*>(0x5A5A);
    EXPECT_EQ(probe->QueryInterface(other, &out), static_cast<HRESULT>(0x80004005));
    EXPECT_EQ(out, reinterpret_cast<void*>(0x5A5A));
    EXPECT_EQ(probe->Count(), 1);
  }
  void* out = nullptr;
  EXPECT_EQ(probe->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(probe));
  EXPECT_EQ(probe->Count(), 2);
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(ended, 1);
}

TEST(CountedObject, CountStartsAtZeroAndTheReleaseThatReachesZeroDeletes) {
  int ended = 0;
  auto* probe = new CProbe(&ended);
  EXPECT_EQ(probe->Count(), 0);  // a creator that hands it on at 0 leaves its life to the receiver
  EXPECT_EQ(probe->AddRef(), 1u);
  IUnknown* self = nullptr;
  EXPECT_EQ(probe->AddRefSelf(&self), S_OK);
  EXPECT_EQ(self, static_cast<IUnknown*>(probe));
  EXPECT_EQ(self->Release(), 1u);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(ended, 1);
}

TEST(CountedObject, NameIsTheObjectsOwnCopy) {
  int ended = 0;
  auto* probe = new CProbe(&ended);
  probe->AddRef();
  EXPECT_EQ(probe->GetName(), nullptr);
  EXPECT_EQ(probe->SetName(L""), TRUE);
  ASSERT_NE(probe->GetName(), nullptr);  // empty, not null
  EXPECT_STREQ(probe->GetName(), L"");
  wchar_t given[] = L"行情事件";
  probe->SetName(given);
  given[0] = L'X';
  EXPECT_NE(probe->GetName(), given);
  EXPECT_STREQ(probe->GetName(), L"行情事件");
  probe->SetName(probe->GetName());  // its own name: copied before the old one goes
  EXPECT_STREQ(probe->GetName(), L"行情事件");
  probe->SetName(L"替换");
  EXPECT_STREQ(probe->GetName(), L"替换");
  probe->Release();
}

TEST(CountedObject, CountsStayExactUnderManyThreads) {
  int ended = 0;
  auto* probe = new CProbe(&ended);
  probe->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([probe] {
      for (int i = 0; i < 20000; ++i) probe->AddRef();
      for (int i = 0; i < 20000; ++i) probe->Release();
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(probe->Count(), 1);
  EXPECT_EQ(ended, 0);
  probe->Release();
  EXPECT_EQ(ended, 1);
}

TEST(CountedObject, CComPtrHoldsExactlyOneReference) {
  int ended = 0;
  auto* probe = new CProbe(&ended);
  {
    CComPtr<CProbe> first(probe);
    EXPECT_EQ(probe->Count(), 1);
    CComPtr<CProbe> copy(first);
    EXPECT_EQ(probe->Count(), 2);
    CComPtr<CProbe> moved(std::move(copy));
    EXPECT_EQ(probe->Count(), 2);
    EXPECT_EQ(copy.p, nullptr);
    moved = moved.p;  // assigning what it holds keeps the object
    EXPECT_EQ(probe->Count(), 2);
    CComPtr<CProbe> target;
    target = std::move(moved);  // a move hands the reference over
    EXPECT_EQ(probe->Count(), 2);
    EXPECT_EQ(moved.p, nullptr);
    target = CComPtr<CProbe>(first);  // from a temporary: the temporary's reference
    EXPECT_EQ(probe->Count(), 2);
    target = nullptr;
    EXPECT_EQ(probe->Count(), 1);
    CComPtr<IUnknown> out;
    ASSERT_EQ(probe->AddRefSelf(&out), S_OK);  // an out parameter
    EXPECT_EQ(probe->Count(), 2);
    EXPECT_EQ(out.Detach()->Release(), 1u);
  }
  EXPECT_EQ(ended, 1);
}

TEST(CountedObject, PackagerMadeInAnotherModuleNarrowsByDynamicCastAndEndsOnRelease) {
  HMODULE module = LoadLibraryW(win32::Utf8ToWide(CUNKNOWN_TEST_MODULE).c_str());
  ASSERT_NE(module, nullptr);
  typedef IUnknown* (*MakeFn)(int, const char*, bool, bool, const char*);
  auto make = reinterpret_cast<MakeFn>(reinterpret_cast<void*>(GetProcAddress(module, "MakeMonitorEvent")));
  ASSERT_NE(make, nullptr);

  IUnknown* received = make(14, "未正常退出客户端", true, true, "SoftChannel");
  EXPECT_EQ(dynamic_cast<CPackager<int>*>(received), nullptr);  // the wrong record is refused
  auto* event = dynamic_cast<CPackager<_MSG_MONITOR_EVENT>*>(received);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->AddRef(), 1u);
  EXPECT_EQ(event->m_data.nType, 14);
  EXPECT_EQ(event->m_data.strValue, "未正常退出客户端");
  EXPECT_TRUE(event->m_data.bState);
  EXPECT_TRUE(event->m_data.bOnlyOnce);
  EXPECT_EQ(event->m_data.strKey, "SoftChannel");
  EXPECT_STREQ(event->GetName(), L"monitor event");
  EXPECT_EQ(event->Release(), 0u);  // deleted through the module's own destructor
  FreeLibrary(module);
}

}  // namespace
