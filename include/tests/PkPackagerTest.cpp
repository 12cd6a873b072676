// The stock comparison's packagers as their receivers use them: made in another module at a
// count of 0, narrowed by dynamic_cast to the exact class, AddRef'd, read and released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPackager.h"
#include "StockDefine.h"
#include "datahub/AnswerRecords.h"
#include "datahub/RequestRecords.h"
#include "platform/win32.h"

namespace {

class PkPackagers : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module = LoadLibraryW(win32::Utf8ToWide(PK_PACKAGER_MODULE).c_str());
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override {
    if (m_module) FreeLibrary(m_module);
  }
  template <class Fn>
  Fn Bind(const char* name) {
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }

  HMODULE m_module = nullptr;
};

// What a dialog's setDlgParam does with its parameter: narrow, hold, read, release.
bool ReadStock(IUnknown* param, STOCK_DEFINE& out) {
  auto* packager = dynamic_cast<CPackager<_STOCK_DEFINE>*>(param);
  if (!packager) return false;
  packager->AddRef();
  out = packager->m_data;
  packager->Release();
  return true;
}

TEST_F(PkPackagers, AStockPackagerLeftAtZeroIsDeletedByItsReceiversRelease) {
  auto make = Bind<IUnknown* (*)(unsigned char, const char*)>("MakeStockPackager");
  auto ended = Bind<int (*)()>("EndedStockPackagers");
  ASSERT_TRUE(make && ended);

  IUnknown* param = make(1, "600000");
  EXPECT_EQ(dynamic_cast<CPackager<std::vector<_STOCK_DEFINE>*>*>(param), nullptr);  // another record
  auto* named = dynamic_cast<CUnknown*>(param);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->GetName(), nullptr);  // a new object has no name
  named->SetName(L"");
  ASSERT_NE(named->GetName(), nullptr);  // an empty name is a text, not null
  EXPECT_STREQ(named->GetName(), L"");

  STOCK_DEFINE stock;
  ASSERT_TRUE(ReadStock(param, stock));
  EXPECT_EQ(ended(), 1);  // the receiver's Release ended it
  EXPECT_EQ(stock, (STOCK_DEFINE{1, "600000"}));
}

TEST_F(PkPackagers, TheStocksPackagerCarriesTheCallersVectorInAndOut) {
  auto make = Bind<IUnknown* (*)(std::vector<_STOCK_DEFINE>*)>("MakeStocksPackager");
  ASSERT_TRUE(make);
  std::vector<_STOCK_DEFINE> stocks{{1, "600000"}};
  IUnknown* param = make(&stocks);
  EXPECT_EQ(dynamic_cast<CPackager<_STOCK_DEFINE>*>(param), nullptr);
  auto* packager = dynamic_cast<CPackager<std::vector<_STOCK_DEFINE>*>*>(param);
  ASSERT_NE(packager, nullptr);
  packager->AddRef();
  ASSERT_EQ(packager->m_data, &stocks);
  packager->m_data->push_back({0, "000001"});  // the dialog's result
  EXPECT_EQ(packager->Release(), 0u);
  EXPECT_EQ(stocks, (std::vector<_STOCK_DEFINE>{{1, "600000"}, {0, "000001"}}));
}

TEST_F(PkPackagers, AnAnswerNarrowsToItsBodyAndEchoAndReleasesBothWhenItEnds) {
  auto make = Bind<IUnknown* (*)(int, const char*, const wchar_t*, const wchar_t*)>("MakeUrlAnswer");
  ASSERT_TRUE(make);
  IUnknown* received = make(200, "{\"code\":0}", L"https://datacentre.test/get?x=%3d", L"stockPkNormal");

  auto* answer = dynamic_cast<CPackager<_NEEDDATA_SAFE>*>(received);
  ASSERT_NE(answer, nullptr);
  answer->AddRef();
  EXPECT_EQ(dynamic_cast<CPackager<_FIELD_DATA_SAFE_TAG_N>*>(answer->m_data.spData.p), nullptr);  // no push
  auto* body = dynamic_cast<CPackager<URL_DATA_SAFE_TAG>*>(answer->m_data.spData.p);
  auto* echo = dynamic_cast<CPackager<_APPLY_URL>*>(answer->m_data.spApply.p);
  ASSERT_TRUE(body && echo);
  EXPECT_EQ(body->m_data.nStatus, 200);
  EXPECT_EQ(body->m_data.nLength, 10);
  EXPECT_EQ(std::string(body->m_data.vecData.begin(), body->m_data.vecData.end()), "{\"code\":0}");
  EXPECT_EQ(echo->m_data.strUrl, L"https://datacentre.test/get?x=%3d");
  EXPECT_EQ(echo->m_data.strKey, L"stockPkNormal");

  CComPtr<IUnknown> keptBody = answer->m_data.spData;  // outlives the answer
  EXPECT_EQ(answer->Release(), 0u);
  EXPECT_EQ(keptBody->AddRef(), 2u);  // the ended answer gave its reference back
  EXPECT_EQ(keptBody->Release(), 1u);
}

}  // namespace
