// The PK data manager: one instance, its bases, its ElementKit registration and the item
// selection it keeps. Each test runs in a copy of this program inside an installation of its
// own, whose config folder holds a small item list.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QString>

#include "UiTestSupport.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkFormulaLists.h"
#include "qdlgforge/pkdata/PkModuleDirectory.h"

namespace {

const std::map<std::string, std::string> kInstallation = {
    {"config/StockPkFormulaList.xml",
     "<List><FormulaType name=\"quote\">"
     "<FormulaItem id=\"10001\" visible=\"1\" itemReqType=\"0\"/>"
     "<FormulaItem id=\"10002\" visible=\"1\" itemReqType=\"0\"/>"
     "<FormulaItem id=\"10006\" visible=\"1\" itemReqType=\"1\"/>"
     "<FormulaItem id=\"10007\" visible=\"0\" itemReqType=\"1\"/>"
     "</FormulaType></List>"},
};

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QVector<int> visibleIds(const CStockPKDataManager& manager) {
  QVector<int> ids;
  for (const FormulaItem& item : manager.m_vecVisibleFormula) ids.append(item.id);
  return ids;
}

TEST(StockPKDataManager, OneInstanceReadsItsFilesOnceAndRegistersWithElementKit) {
  QSHELLKIT_UI_IN_INSTALLATION(kInstallation);
  CStockPKDataManager* first = CStockPKDataManager::getInstance();
  EXPECT_EQ(CStockPKDataManager::getInstance(), first);
  EXPECT_EQ(visibleIds(*first), (QVector<int>{10001, 10002, 10006}));
  EXPECT_EQ(first->m_mapQuoteFormula.keys(), (QList<int>{10001, 10002}));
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
  QSHELLKIT_UI_IN_INSTALLATION(kInstallation);
  CStockPKDataManager manager;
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
  EXPECT_TRUE(manager.m_mapNormalFormula.isEmpty());
  EXPECT_TRUE(readAll(userFile).contains("<FormulaItem id=\"10001\" visible=\"0\"/>"));

  // An addition with the highlight on also refreshes the values.
  manager.setHighLightSel(true);
  EXPECT_EQ(allData.count(), 1);
  EXPECT_TRUE(manager.applySelectedFormulaItems({10002, 10007}));
  EXPECT_EQ(formulaList.count(), 2);
  EXPECT_EQ(allData.count(), 2);
  EXPECT_EQ(manager.m_mapNormalFormula.keys(), (QList<int>{10007}));

  // Switching off saves and signals nothing.
  manager.setHighLightSel(false);
  EXPECT_EQ(allData.count(), 2);
  EXPECT_TRUE(readAll(userFile).contains("highLightSel=\"0\""));

  QSignalSpy current(&manager, &CStockPKDataManager::currentSelectedFormulaChanged);
  manager.emitCurrentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(10036));
  ASSERT_EQ(current.count(), 1);
  EXPECT_EQ(current[0][0].value<STOCK_PK_FORMULA_ID>(), 10036);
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
