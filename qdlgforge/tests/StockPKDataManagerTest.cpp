// The PK data manager: one instance, its bases, its ElementKit registration, the item
// selection it keeps, the user's folder, the security codes and stopping the quote push. Each
// test runs in a copy of this program inside an installation of its own, whose config folder
// holds a small item list and the market-data centre's stocks.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QString>

#include "EnvKit.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "datahub/DataHubControl.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkFormulaLists.h"
#include "qdlgforge/pkdata/PkModuleDirectory.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

const std::map<std::string, std::string> kInstallation = {
    {"config/StockPkFormulaList.xml",
     "<List><FormulaType name=\"quote\">"
     "<FormulaItem id=\"10001\" visible=\"1\" itemReqType=\"0\"/>"
     "<FormulaItem id=\"10002\" visible=\"1\" itemReqType=\"0\"/>"
     "<FormulaItem id=\"10006\" visible=\"1\" itemReqType=\"1\"/>"
     "<FormulaItem id=\"10007\" visible=\"0\" itemReqType=\"1\"/>"
     "</FormulaType></List>"},
    {"config/datahub/stocks.json",
     R"({"stocks": [
       {"code": "600000", "market": 1, "name": "青川银行", "kind": "a_share"},
       {"code": "000001", "market": 0, "name": "南岸银行", "kind": "a_share"},
       {"code": "830799", "market": 0, "name": "北辰科技", "kind": "bj_a_share"},
       {"code": "430047", "market": 1, "name": "北岭电子", "kind": "bj_a_share"},
       {"code": "510300", "market": 1, "name": "沪深三百ETF", "kind": "fund"}]})"},
};

STOCK_DEFINE Stock(const char* code, unsigned char market) {
  STOCK_DEFINE stock;
  stock.market = market;
  std::strncpy(stock.code, code, sizeof stock.code - 1);
  return stock;
}

// DataHub's market-data centre over the installation, held by the environment while it lives.
class CCentre {
 public:
  CCentre() {
    m_env = CGlobalEnv::InitGlobalEnv().p;
    m_centre = CDataHubControl::CreateDataMgr(moduleDirectory().toStdWString());
    CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
    m_control = std::make_unique<CDataHubControl>(m_centre);
  }
  ~CCentre() {
    m_control.reset();
    CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    m_centre.Release();
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }
  CDataHubControl& control() { return *m_control; }

 private:
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CDataMgr> m_centre;
  std::unique_ptr<CDataHubControl> m_control;
};

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QVector<int> visibleIds(const CStockPKDataManager& manager) {
  QVector<int> ids;
  for (const FormulaItem& item : manager.visibleFormulas()) ids.append(item.id);
  return ids;
}

TEST(StockPKDataManager, OneInstanceReadsItsFilesOnceAndRegistersWithElementKit) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  CStockPKDataManager* first = CStockPKDataManager::getInstance();
  EXPECT_EQ(CStockPKDataManager::getInstance(), first);
  EXPECT_EQ(visibleIds(*first), (QVector<int>{10001, 10002, 10006}));
  EXPECT_EQ(first->quoteFormulas().keys(), (QList<int>{10001, 10002}));
  const QString log = readAll(moduleDirectory() + "/Logs/BusCommon.log");
  EXPECT_EQ(log.count("[CStockPKDataManager][loadPKListItemUserSavedXml] file not exists"), 1) << log.toStdString();

  EXPECT_EQ(first->qt_metacast("CStockPKDataManager"), static_cast<void*>(first));
  EXPECT_EQ(first->qt_metacast("IDataRequestDelegate"), static_cast<void*>(static_cast<IDataRequestDelegate*>(first)));
  EXPECT_EQ(first->qt_metacast("IBroadcastClass"), static_cast<void*>(static_cast<IBroadcastClass*>(first)));
  EXPECT_EQ(first->qt_metacast("IWndNeedToBeNotified"), static_cast<void*>(static_cast<IWndNeedToBeNotified*>(first)));
  EXPECT_EQ(first->qt_metacast("QObject"), static_cast<void*>(static_cast<QObject*>(first)));
  EXPECT_EQ(first->qt_metacast("Other"), nullptr);

  CWndToBeNotifiedInterfaceMgr* notified = CWndToBeNotifiedInterfaceMgr::GetInstance();
  ASSERT_TRUE(notified);
  EXPECT_TRUE(notified->IsRegistered(NEED_TO_BE_NOTIFIED_APP_QUIT, first));
  auto* other = new CStockPKDataManager();
  IWndNeedToBeNotified* registered = other;
  EXPECT_TRUE(notified->IsRegistered(NEED_TO_BE_NOTIFIED_APP_QUIT, registered));
  delete other;
  EXPECT_FALSE(notified->IsRegistered(NEED_TO_BE_NOTIFIED_APP_QUIT, registered));
  EXPECT_TRUE(notified->IsRegistered(NEED_TO_BE_NOTIFIED_APP_QUIT, first));

  // The notification saves the user's file, as the guest without a logon user.
  EXPECT_EQ(notified->NotifyAll(NEED_TO_BE_NOTIFIED_APP_QUIT), 1);
  EXPECT_TRUE(QFile::exists(pkUserFormulaListPath("guest")));
}

TEST(StockPKDataManager, ANewSelectionSignalsOnlyWhatChanged) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  CCentre centre;
  CStockPKDataManager manager;
  CPkManagerState(manager).m_vecCurStock = {Stock("600000", 1), Stock("000001", 0)};
  QSignalSpy formulaList(&manager, &CStockPKDataManager::refreshFormulaList);
  QSignalSpy allData(&manager, &CStockPKDataManager::refreshStockAllData);
  const QString userFile = pkUserFormulaListPath("guest");

  // The same items in another order: saved, nothing rebuilt or signalled.
  EXPECT_TRUE(manager.applySelectedFormulaItems({10006, 10002, 10001}));
  EXPECT_TRUE(QFile::exists(userFile));
  EXPECT_EQ(formulaList.count(), 0);
  EXPECT_EQ(visibleIds(manager), (QVector<int>{10001, 10002, 10006}));

  // Only hiding: the list is rebuilt and signalled once.
  EXPECT_TRUE(manager.applySelectedFormulaItems({10002}));
  EXPECT_EQ(formulaList.count(), 1);
  EXPECT_EQ(allData.count(), 0);
  EXPECT_EQ(visibleIds(manager), (QVector<int>{10002}));
  EXPECT_TRUE(manager.normalFormulas().isEmpty());
  EXPECT_TRUE(readAll(userFile).contains("<FormulaItem id=\"10001\" visible=\"0\"/>"));
  EXPECT_TRUE(centre.control().RequestLines().empty());  // hiding asks the centre for nothing

  // An addition with the highlight on also refreshes the values.
  manager.setHighLightSel(true);
  EXPECT_EQ(allData.count(), 1);
  EXPECT_TRUE(manager.applySelectedFormulaItems({10002, 10007}));
  EXPECT_EQ(formulaList.count(), 2);
  EXPECT_EQ(allData.count(), 2);
  EXPECT_EQ(manager.normalFormulas().keys(), (QList<int>{10007}));

  // Switching off saves and signals nothing.
  manager.setHighLightSel(false);
  EXPECT_EQ(allData.count(), 2);
  EXPECT_TRUE(readAll(userFile).contains("highLightSel=\"0\""));

  QSignalSpy current(&manager, &CStockPKDataManager::currentSelectedFormulaChanged);
  manager.emitCurrentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(10036));
  ASSERT_EQ(current.count(), 1);
  EXPECT_EQ(current[0][0].value<STOCK_PK_FORMULA_ID>(), 10036);
}

TEST(StockPKDataManager, SecurityCodesFollowTheCentresKindOfStock) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  struct Row {
    const char* code;
    unsigned char market;
    const char* secuCode;
  } rows[] = {
      {"600000", 1, "600000.SH"}, {"000001", 0, "000001.SZ"},
      {"830799", 0, "830799.BJ"}, {"430047", 1, "430047.BJ"},  // Beijing, whatever the market byte
      {"510300", 1, ""},          {"999999", 0, ""},           // a fund; a stock the centre does not know
      {"600000", 0, ""},                                       // known only at its own market
  };
  {
    CCentre centre;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.code);
      EXPECT_EQ(CStockPKDataManager::secuCodeOf(Stock(row.code, row.market)).toStdString(), row.secuCode);
    }
  }
  EXPECT_TRUE(CStockPKDataManager::secuCodeOf(Stock("600000", 1)).isEmpty());  // no centre: no A share
}

TEST(StockPKDataManager, StoppingThePushWithNothingSubscribedSendsNoCancelAndKeepsTheStocks) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  CCentre centre;
  CStockPKDataManager manager;
  const QVector<STOCK_DEFINE> stocks = {Stock("600000", 1), Stock("000001", 0)};
  CPkManagerState(manager).m_vecCurStock = stocks;
  EXPECT_TRUE(manager.stopQuotePush());
  EXPECT_TRUE(manager.subscribedStocks().isEmpty());
  EXPECT_EQ(manager.currentStocks(), stocks);
  EXPECT_TRUE(centre.control().RequestLines().empty());
}

// The logon id names the user's folder only when it is a plain name: no id leads out of
// config/user, and nothing is written beside the guest's file.
TEST(StockPKDataManager, UnsafeOrMissingLogonIdsSaveAsTheGuest) {
  TESTSUPPORT_IN_PROGRAM_COPY(kInstallation);
  testsupport::CQtApplication app;
  CCentre centre;
  CStockPKDataManager manager;
  const QString config = moduleDirectory() + "/config";
  for (const char* uid : {"", "../evil", "..", "../../evil"}) {
    SCOPED_TRACE(uid);
    ASSERT_TRUE(centre.control().SetLogonUid(uid));
    EXPECT_EQ(getUserFolderName(), "guest");
    EXPECT_TRUE(manager.savePkListItemUserDataXml());
  }
  QStringList written;
  for (QDirIterator it(config, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    if (!path.startsWith(config + "/datahub/")) written << path.mid(config.size() + 1);
  }
  written.sort();
  EXPECT_EQ(written, (QStringList{"StockPkFormulaList.xml", "user/guest/StockPkFormulaListUserSaved.xml"}));
  EXPECT_FALSE(QDir(moduleDirectory() + "/evil").exists());
  EXPECT_FALSE(QDir(config + "/evil").exists());

  ASSERT_TRUE(centre.control().SetLogonUid("u_1"));
  EXPECT_EQ(getUserFolderName(), "u_1");
  EXPECT_TRUE(manager.savePkListItemUserDataXml());
  EXPECT_TRUE(QFile::exists(pkUserFormulaListPath("u_1")));
}

// A user file that does not read leaves the defaults shown; its bytes are kept aside, and the
// file is written again only by the user's own next choice, not by the save at exit.
TEST(StockPKDataManager, AnUnreadableUserFileLeavesTheDefaultsUntilTheUserChooses) {
  const std::string cut = "<?xml version=\"1.0\"?>\n<Root>\n  <FormulaItem id=\"10007\" vis";
  std::map<std::string, std::string> installation = kInstallation;
  installation["config/user/guest/StockPkFormulaListUserSaved.xml"] = cut;
  TESTSUPPORT_IN_PROGRAM_COPY(installation);
  testsupport::CQtApplication app;
  CStockPKDataManager manager;
  EXPECT_EQ(visibleIds(manager), (QVector<int>{10001, 10002, 10006}));
  const QString userFile = pkUserFormulaListPath("guest");
  EXPECT_FALSE(QFile::exists(userFile));
  const QStringList aside = QDir(QFileInfo(userFile).path()).entryList({"*.corrupt-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readAll(QFileInfo(userFile).path() + "/" + aside[0]).toStdString(), cut);
  EXPECT_TRUE(readAll(moduleDirectory() + "/Logs/BusCommon.log").contains("is kept as"));

  CWndToBeNotifiedInterfaceMgr* notified = CWndToBeNotifiedInterfaceMgr::GetInstance();
  ASSERT_TRUE(notified);
  notified->NotifyAll(NEED_TO_BE_NOTIFIED_APP_QUIT);
  EXPECT_FALSE(QFile::exists(userFile));

  EXPECT_TRUE(manager.applySelectedFormulaItems({10001, 10007}));
  EXPECT_TRUE(readAll(userFile).contains("<FormulaItem id=\"10007\" visible=\"1\"/>"));
  EXPECT_EQ(visibleIds(manager), (QVector<int>{10001, 10007}));
}

TEST(StockPKDataManager, CacheKeysHashTheCodeTextAndKeepFifteenCharacters) {
  STOCK_DEFINE a;
  a.market = 1;
  std::memcpy(a.code, "600000\0garbage", 14);
  STOCK_DEFINE b;
  b.market = 1;
  std::memcpy(b.code, "600000", 6);
  EXPECT_EQ(PkStockHash()(a), PkStockHash()(b));
  EXPECT_TRUE(a == b);
  STOCK_DEFINE full;
  std::memset(full.code, 'x', 16);  // no terminator
  const STOCK_DEFINE key = pkCacheKeyOf(full);
  EXPECT_EQ(std::string(key.code), std::string(15, 'x'));
  std::unordered_map<STOCK_DEFINE, int, PkStockHash> cache;
  cache[pkCacheKeyOf(a)] = 1;
  EXPECT_EQ(cache.count(b), 1u);
  b.market = 0;
  EXPECT_EQ(cache.count(b), 0u);
}

}  // namespace
