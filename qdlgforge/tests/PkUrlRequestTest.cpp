// Report URLs reach the market-data centre in the environment as one HTTP request each, and
// nothing happens without a centre or a requester.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "testsupport/TempFolder.h"
#include "datahub/RequestRecords.h"
#include "qdlgforge/pkdata/PkUrlRequest.h"
#include "qshellkit/IDataRequestDelegate.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

// The environment makes windows: the program has the Qt application.
const bool s_qt = testsupport::UseQtTestApplication();

// A centre that notes each request, copying the record while the call lasts.
class CRecordingDataMgr : public CDataMgr {
 public:
  struct Request {
    unsigned int receiverId;
    int command, subCommand;
    bool flag;
    bool isUrlRecord;
    _APPLY_URL record;
    LONG countDuringCall;
  };

  int RequestCmd(unsigned int receiverId, int command, int subCommand, APPLY_BASE* record, bool flag) override {
    auto* url = dynamic_cast<_APPLY_URL*>(record);
    m_requests.push_back(
        {receiverId, command, subCommand, flag, url != nullptr, url ? *url : _APPLY_URL(), m_refCount});
    return 0;
  }
  LONG Count() const { return m_refCount; }

  std::vector<Request> m_requests;
};

class PkUrlRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_callLog.emplace("OUTSIDE_CALL_LOG", m_folder.Native("calls.jsonl"));  // the environment's notes
    m_env = CGlobalEnv::InitGlobalEnv().p;
    ASSERT_TRUE(m_env);
    m_centre = new CRecordingDataMgr();
    CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
  }
  void TearDown() override {
    if (m_env) CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
    m_callLog.reset();
  }

  testsupport::CTempFolder m_folder;
  std::optional<testsupport::CScopedEnv> m_callLog;
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CRecordingDataMgr> m_centre;
  IDataRequestDelegate m_requester;
};

TEST_F(PkUrlRequest, HandsUrlAndKeyToTheCentreAsCommand31ForTheRequester) {
  const QString url = "https://datacentre.test/securities/api/data/v1/get?filter=(SECUCODE%3d%22600000.SH%22)";
  sendUrlRequest(&m_requester, url, "RPT_F10_FINANCE_MAINFINADATA_2025三季报");

  ASSERT_EQ(m_centre->m_requests.size(), 1u);
  const CRecordingDataMgr::Request& request = m_centre->m_requests[0];
  EXPECT_EQ(request.receiverId, m_requester.dataID());
  EXPECT_EQ(request.command, 31);
  EXPECT_EQ(request.subCommand, 1);
  EXPECT_FALSE(request.flag);
  ASSERT_TRUE(request.isUrlRecord);
  EXPECT_EQ(request.record.strUrl.Str(), url.toStdWString());
  EXPECT_EQ(request.record.strKey.Str(), L"RPT_F10_FINANCE_MAINFINADATA_2025三季报");
  EXPECT_EQ(request.record.nApply, 1);
  // The fields the centre owns are left as every request leaves them.
  EXPECT_TRUE(request.record.strReserved1.IsEmpty() && request.record.strReserved2.IsEmpty());
  EXPECT_TRUE(request.record.vecReserved.empty());
  EXPECT_EQ(request.record.bReserved1 | request.record.bReserved2 | request.record.bReserved3, 0);
  EXPECT_EQ(request.record.nReserved1 | request.record.nReserved2, 0);
  // The centre was held during the call (environment's and test's references, and one more)
  // and let go of after it.
  EXPECT_EQ(request.countDuringCall, 3);
  EXPECT_EQ(m_centre->Count(), 2);
}

TEST_F(PkUrlRequest, SendsNothingWithoutACentreOrARequester) {
  sendUrlRequest(nullptr, "https://datacentre.test/get", "key");  // no requester
  EXPECT_TRUE(m_centre->m_requests.empty());
  EXPECT_EQ(m_centre->Count(), 2);

  CComPtr<CUnknown> other = new CUnknown();  // something that is no market-data centre
  CGlobalEnv::SetMember(m_env->m_pDataMgr, other);
  sendUrlRequest(&m_requester, "https://datacentre.test/get", "key");
  CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);  // no centre at all
  sendUrlRequest(&m_requester, "https://datacentre.test/get", "key");
  m_env.Release();
  CGlobalEnv::UninitGlobalEnv();  // no environment
  sendUrlRequest(&m_requester, "https://datacentre.test/get", "key");

  EXPECT_TRUE(m_centre->m_requests.empty());
  EXPECT_EQ(m_centre->Count(), 1);  // only the test's own reference is left
}

}  // namespace
