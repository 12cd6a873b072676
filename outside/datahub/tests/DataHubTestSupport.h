// What the DataHub tests share: a temporary installation laid out for the centre (its stocks
// and settings, the server's address written in), the centre made there and held by the
// environment, and requesters that note the answers and pushes they get the way the Qt
// layer's requesters receive them (QLinkCore's sendData, the registry, the handle table).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CPackager.h"
#include "EnvKit.h"
#include "datahub/DataHub.h"
#include "datahub/DataHubControl.h"
#include "testsupport/TempFolder.h"
#include "platform/win32/text.h"
#include "qshellkit/IBroadcastClass.h"
#include "qshellkit/IDataRequestDelegate.h"
#include "testbed/server/TestbedProcess.h"
#include "testbed/server/CurlFetch.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/WaitUntil.h"
#include "testsupport/qt/QtTestApplication.h"

namespace datahub_test {

using testsupport::ReadFile;

// The sample stock file of the PK data.
inline std::string SampleStocks() {
  return ReadFile(std::string(SUITE_SOURCE_DIR) + "/testbed/data/pk/config/datahub/stocks.json");
}

// datahub.ini with the server's address written in and the given [datahub] values (those not
// given are left out), plus raw lines for [system].
inline std::string MakeIni(const std::string& server, const std::map<std::string, std::string>& datahub,
                           const std::string& systemLines = "") {
  std::string ini = "[url]\ndatahub_domain_name=" + server + "/\nquote_feed=" + server + "/quotes/stream\n[datahub]\n";
  for (const auto& [key, value] : datahub) ini += key + "=" + value + "\n";
  return ini + "[system]\n" + systemLines;
}

// A temporary installation folder with config\datahub laid out.
class CInstallation : public testsupport::CTempFolder {
 public:
  void Lay(const std::string& stocksJson, const std::string& ini) const {
    std::filesystem::create_directories(Native("config/datahub"));
    Write("config/datahub/stocks.json", stocksJson);
    Write("config/datahub/datahub.ini", ini);
  }
  std::wstring Folder() const { return win32::Utf8ToWide(Native()); }
};

// A key from its code and market.
inline _STOCK_DEFINE Stock(const char* code, unsigned char market) {
  _STOCK_DEFINE key;
  key.market = market;
  std::strncpy(key.code, code, sizeof(key.code));
  return key;
}

// Set while the fixture is inside RequestCmd: an answer must never come then.
inline std::atomic<bool>& InRequestCmd() {
  static std::atomic<bool> inside{false};
  return inside;
}

// A requester of the Qt layer that notes every answer it gets, read as the Qt layer reads
// it: the handle through the environment's table, the answer narrowed by dynamic_cast.
class CRequester : public IDataRequestDelegate {
 public:
  struct CAnswer {
    unsigned int code = 0;
    unsigned int handle = 0;
    bool onGuiThread = false;
    bool insideRequestCmd = false;
    bool narrowed = false;  // the answer, its body and its echo had the expected classes
    int status = -1;
    int length = -1;
    std::string body;
    std::wstring url, key;                  // command 31's echo
    std::vector<_STOCK_DEFINE> stocks;      // command 105's body
    std::vector<_STOCK_DEFINE> subscribed;  // command 105's echo
  };

  bool receiveData(unsigned int code, QSharedPointer<IDataBase> data) override {
    CAnswer answer;
    answer.code = code;
    answer.onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    answer.insideRequestCmd = InRequestCmd();
    auto* value = dynamic_cast<IDataRecvBase*>(data.data());
    answer.handle = value ? static_cast<unsigned int>(value->m_nValue & 0xFFFFFFFF) : 0;
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    CComPtr<IUnknown> object;
    if (env) env->GetObjectByHandle(object, answer.handle);
    if (auto* packaged = dynamic_cast<CPackager<_NEEDDATA_SAFE>*>(object.p)) {
      if (code == REQUEST_CMD_URL) {
        auto* body = dynamic_cast<CPackager<URL_DATA_SAFE_TAG>*>(packaged->m_data.spData.p);
        auto* echo = dynamic_cast<CPackager<_APPLY_URL>*>(packaged->m_data.spApply.p);
        answer.narrowed = body && echo;
        if (answer.narrowed) {
          answer.status = body->m_data.nStatus;
          answer.length = body->m_data.nLength;
          answer.body.assign(body->m_data.vecData.begin(), body->m_data.vecData.end());
          answer.url = echo->m_data.strUrl.Str();
          answer.key = echo->m_data.strKey.Str();
        }
      } else if (code == REQUEST_CMD_PUSH_FAV_DATA) {
        auto* body = dynamic_cast<CPackager<_FIELD_DATA_SAFE_TAG_N>*>(packaged->m_data.spData.p);
        auto* echo = dynamic_cast<CPackager<_APPLY_PUSH_FAV_DATA_>*>(packaged->m_data.spApply.p);
        answer.narrowed = body && echo;
        if (answer.narrowed) {
          answer.stocks = body->m_data.vecStock;
          answer.subscribed = echo->m_data.vecStock;
        }
      }
    }
    if (onAnswer) onAnswer(answer);
    answers.push_back(answer);
    return true;
  }

  // The answer to the key, or null.
  const CAnswer* ForKey(const std::wstring& key) const {
    for (const CAnswer& answer : answers)
      if (answer.key == key) return &answer;
    return nullptr;
  }

  std::vector<CAnswer> answers;
  std::function<void(CAnswer&)> onAnswer;  // runs while the answer is being delivered
};

// A receiver on the Qt layer's bus noting (type, value) of the broadcasts it registered for.
class CBroadcastReceiver : public IBroadcastClass {
 public:
  explicit CBroadcastReceiver(const QSet<int>& types) { addRegisterBroadTypes(types); }
  bool recvBroadcast(int type, BROADCAST_DATA data) override {
    auto* value = dynamic_cast<IBroadcastLParam*>(data.data());
    received.emplace_back(type, value ? value->m_lParam : -12345);
    return true;
  }
  std::vector<std::pair<int, qint64>> received;
};

// The lines of the test programs' runtime log (LogKit writes to Logs of the program folder).
inline std::string RuntimeLog() { return ReadFile(std::string(SUITE_TEST_BIN_DIR) + "/Logs/Runtime.log"); }

// One centre over one installation, held by the environment as the client holds it.
class CHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env = CGlobalEnv::InitGlobalEnv().p;
    ASSERT_TRUE(m_env);
  }
  void TearDown() override {
    DropCentre();
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }

  void MakeCentre() {
    m_centre = CDataHubControl::CreateDataMgr(m_install.Folder());
    CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
  }
  // The environment's and the test's references go: the centre ends.
  void DropCentre() {
    if (m_env) CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    m_centre.Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  int Request(CRequester& requester, const std::string& url, const std::wstring& key) {
    _APPLY_URL record;
    record.strUrl = win32::Utf8ToWide(url);
    record.strKey = key;
    InRequestCmd() = true;
    int result = m_centre->RequestCmd(requester.dataID(), REQUEST_CMD_URL, 1, &record, false);
    InRequestCmd() = false;
    return result;
  }
  int Push(CRequester& requester, const std::vector<_STOCK_DEFINE>& stocks, bool subscribe) {
    _APPLY_PUSH_FAV_DATA_ record;
    record.vecStock = stocks;
    InRequestCmd() = true;
    int result = m_centre->RequestCmd(requester.dataID(), REQUEST_CMD_PUSH_FAV_DATA, subscribe ? 0 : 2, &record, false);
    InRequestCmd() = false;
    return result;
  }

  // The number of objects the environment's handle table holds among handles 1...last.
  int HeldHandles(unsigned int last) const {
    int held = 0;
    for (unsigned int handle = 1; handle <= last; ++handle) {
      CComPtr<IUnknown> object;
      if (m_env->GetObjectByHandle(object, handle)) ++held;
    }
    return held;
  }

  CInstallation m_install;
  // The stand-ins' call notes of this test stay in its own folder.
  const testsupport::CScopedEnv m_callLog{"OUTSIDE_CALL_LOG", m_install.Native("calls.jsonl")};
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CDataMgr> m_centre;
};

}  // namespace datahub_test
