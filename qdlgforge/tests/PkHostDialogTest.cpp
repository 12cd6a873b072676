// The stock PK dialog over a centre in memory: saving (the guard on its clock, add then update
// of one record, a deleted record saved anew, the record limit's tip), reopening from the
// history, the stored size, pages, broadcasts 10028/135/183/244 and a picture. Each test runs in
// a copy of this program inside an installation holding build/bin's skin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

#include "CPackager.h"
#include "EnvKit.h"
#include "FrameKit.h"
#include "MiscKit.h"
#include "PkInstalledSkin.h"
#include "PkTestCentre.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
#include "qdlgforge/pkelements/CElementPKCompare.h"
#include "qdlgforge/pkelements/CElementPkHistoryRecords.h"
#include "qdlgforge/pkelements/CElementStockPkFinanceTrend.h"
#include "qdlgforge/pkelements/CPkRecordTableViewModel.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qshellkit/CKWPaletteLoad.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

std::map<std::string, std::string> Installation() {
  std::map<std::string, std::string> files = PkInstalledSkin();
  QFile sheet(SUITE_BIN_DIR "/Qss/stocksPKDlg.qss");
  EXPECT_TRUE(sheet.open(QIODevice::ReadOnly));
  files["Qss/stocksPKDlg.qss"] = sheet.readAll().toStdString();
  return files;
}
#define PK_HOST_IN_INSTALLATION() TESTSUPPORT_IN_PROGRAM_COPY(Installation())

using S = CPkTestCentre;

class PkHostDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::InProgramCopy()) return;
    m_userDir.emplace("MISCKIT_USER_DIR", m_folder.Native("user"));
    m_callLog.emplace("OUTSIDE_CALL_LOG", m_folder.Native("calls.jsonl"));
    m_app = std::make_unique<testsupport::CQtApplication>();
    m_env = CGlobalEnv::InitGlobalEnv();
    ASSERT_TRUE(m_env);
    m_centre = new CPkTestCentre();
    CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
    m_centre->AddStock(1, "600000", QStringLiteral("浦发银行"));
    m_centre->AddStock(1, "600036", QStringLiteral("招商银行"));
    m_centre->AddStock(0, "000001", QStringLiteral("平安银行"));
    m_centre->m_receiver = &m_receiver;
    CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  }
  void TearDown() override {
    if (!m_env) return;
    m_dialog.reset();
    CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }

  CStocksPKDlg* Make() {
    m_dialog = std::make_unique<CStocksPKDlg>(*CStockPKDataManager::getInstance());
    m_dialog->m_clock = [this] { return m_now; };
    return m_dialog.get();
  }
  void Compare(const QVector<STOCK_DEFINE>& stocks) {
    CPkManagerState(*CStockPKDataManager::getInstance()).m_vecCurStock = stocks;
  }
  QString Toast() const {
    QLabel* tip = m_dialog->m_shortTimeTip;
    return tip && tip->isVisible() ? tip->text() : QString();
  }
  void SaveAt(int64_t ms) {
    m_now = ms;
    m_dialog->ui.btnSaveRecord->click();
  }
  // The 10028 posts noted by the receiver window, as "value,value,...".
  std::string Posts() const {
    std::string posts;
    const std::string log = testsupport::ReadFile(m_folder.Path() / "calls.jsonl");
    size_t at = 0;
    while ((at = log.find("\"id\":10028", at)) != std::string::npos) {
      const size_t param = log.find("\"param\":", at);
      posts += (posts.empty() ? "" : ",") + log.substr(param + 8, 1);
      at = param;
    }
    return posts;
  }

  testsupport::CTempFolder m_folder;
  std::optional<testsupport::CScopedEnv> m_userDir, m_callLog;
  std::unique_ptr<testsupport::CQtApplication> m_app;
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CPkTestCentre> m_centre;
  CViewManager m_receiver;
  std::unique_ptr<CStocksPKDlg> m_dialog;
  int64_t m_now = 100000;
};

TEST_F(PkHostDialog, SavesAddThenUpdateOneRecordBehindAGuardOf1500Ms) {
  PK_HOST_IN_INSTALLATION();
  Make()->show();
  Compare({});
  SaveAt(100000);  // no stocks: nothing, no message
  EXPECT_EQ(m_centre->m_adds, 0);
  Compare({S::Stock(1, "600000"), S::Stock(0, "000001")});
  SaveAt(101000);  // 1 s after a click that was acted on: the guard holds it off
  EXPECT_EQ(m_centre->m_adds, 0);
  SaveAt(101600);
  ASSERT_EQ(m_centre->m_adds, 1);
  EXPECT_EQ(Toast(), QStringLiteral("保存成功！"));
  EXPECT_EQ(m_dialog->m_currentRecordUuid, "uuid-1");
  ASSERT_EQ(m_centre->m_records.size(), 1u);
  EXPECT_EQ(m_centre->m_records[0].vecStock,
            (std::vector<_STOCK_DEFINE>{S::Stock(1, "600000"), S::Stock(0, "000001")}));
  EXPECT_EQ(m_centre->m_records[0].strReserved, "");

  SaveAt(102600);  // 1 s later: ignored
  EXPECT_EQ(m_centre->m_updates, 0);
  SaveAt(100000);  // a clock behind the last click: ignored
  EXPECT_EQ(m_centre->m_updates, 0);
  Compare({S::Stock(1, "600036")});
  SaveAt(103200);
  EXPECT_EQ(m_centre->m_updates, 1);
  EXPECT_EQ(m_centre->m_adds, 1);
  EXPECT_EQ(Toast(), QStringLiteral("更新成功！"));
  EXPECT_EQ(m_centre->m_records[0].vecStock, (std::vector<_STOCK_DEFINE>{S::Stock(1, "600036")}));

  // Deleted in the history meanwhile: saved as a new record.
  m_centre->m_records.clear();
  SaveAt(105000);
  EXPECT_EQ(m_centre->m_adds, 2);
  EXPECT_EQ(m_dialog->m_currentRecordUuid, "uuid-2");

  // A failed update or add shows the history's failure tip, never a toast; without a centre
  // nothing happens, but the guard starts anew.
  m_folder.Write("answers", "IDOK\nIDOK\n");
  testsupport::CScopedEnv script("PLATFORM_MESSAGEBOX_SCRIPT", m_folder.Native("answers"));
  testsupport::CScopedEnv transcript("PLATFORM_MESSAGEBOX_TRANSCRIPT", m_folder.Native("boxes.jsonl"));
  m_centre->m_failWrites = true;
  m_dialog->hideShortTimeTip();
  SaveAt(106600);
  EXPECT_EQ(m_centre->m_updates, 2);
  EXPECT_EQ(Toast(), "");
  m_dialog->m_currentRecordUuid.clear();
  SaveAt(108200);
  EXPECT_EQ(m_centre->m_adds, 3);
  EXPECT_EQ(Toast(), "");
  const std::string boxes = testsupport::ReadFile(m_folder.Path() / "boxes.jsonl");
  const std::string tip = "\"text\":\"当前PK历史已达上限，请删除一些后再保存。\"";
  const size_t first = boxes.find(tip);
  ASSERT_NE(first, std::string::npos) << boxes;
  EXPECT_NE(boxes.find(tip, first + 1), std::string::npos) << boxes;  // once for each save
  CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
  SaveAt(109800);
  CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
  m_centre->m_failWrites = false;
  SaveAt(110800);  // 1 s after the click without a centre
  EXPECT_EQ(m_centre->m_adds, 3);
}

TEST_F(PkHostDialog, TheRecordLimitShowsItsTipWhileUpdatesStillWork) {
  PK_HOST_IN_INSTALLATION();
  m_folder.Write("answers", "IDOK\n");
  testsupport::CScopedEnv script("PLATFORM_MESSAGEBOX_SCRIPT", m_folder.Native("answers"));
  testsupport::CScopedEnv transcript("PLATFORM_MESSAGEBOX_TRANSCRIPT", m_folder.Native("boxes.jsonl"));
  Make()->show();
  m_centre->AddRecord("kept", "t", {S::Stock(1, "600000")});
  m_centre->m_extraCount = 99;  // 100 records
  Compare({S::Stock(1, "600036")});
  SaveAt(100000);
  EXPECT_EQ(m_centre->m_adds, 0);
  const std::string boxes = testsupport::ReadFile(m_folder.Path() / "boxes.jsonl");
  EXPECT_NE(boxes.find("\"text\":\"当前PK历史已达上限，请删除一些后再保存。\""), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("\"caption\":\"提示\""), std::string::npos) << boxes;

  // Reopened from the history: the same record is updated, the limit does not apply.
  m_dialog->onShowPkRecordDetail({S::Stock(1, "600000")}, "kept");
  Compare({S::Stock(1, "600000"), S::Stock(1, "600036")});
  SaveAt(102000);
  EXPECT_EQ(m_centre->m_updates, 1);
  EXPECT_EQ(m_centre->m_records[0].vecStock.size(), 2u);
  EXPECT_EQ(Toast(), QStringLiteral("更新成功！"));
  m_centre->m_extraCount = 98;
  m_dialog->m_currentRecordUuid.clear();
  SaveAt(104000);
  EXPECT_EQ(m_centre->m_adds, 1);  // 99 records: room for one more
}

TEST_F(PkHostDialog, StoredSizeIsTakenSideBySideAndOnlyANormalSizeIsStored) {
  PK_HOST_IN_INSTALLATION();
  struct {
    const wchar_t* stored;
    QSize size;
    // clang-format off
  } const table[] = {
      {nullptr, {850, 600}},      {L"1000,900", {1000, 900}}, {L"600,900", {850, 900}},
      {L"700,200", {700, 600}},   {L"1000", {850, 600}},      {L"x,400", {850, 400}},
  };
  // clang-format on
  for (const auto& row : table) {
    SCOPED_TRACE(row.stored ? QString::fromWCharArray(row.stored).toStdString() : "absent");
    if (row.stored) {
      ASSERT_TRUE(GeneralConfigOper::SetGeneralConfig(L"StocksPKDlg", L"StocksPKDlgSize", row.stored));
    }
    Make();
    EXPECT_EQ(m_dialog->m_dialogSize, row.size);
    EXPECT_EQ(m_dialog->size(), row.size);
  }
  GeneralConfigOper::SetGeneralConfig(L"StocksPKDlg", L"StocksPKDlgSize", L"none");
  Make()->show();
  m_dialog->showMaximized();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_dialog->isMaximized(); }));
  m_dialog->hide();
  std::wstring value;
  GeneralConfigOper::GetGeneralConfig(L"StocksPKDlg", L"StocksPKDlgSize", value);
  EXPECT_EQ(value, L"none");
  m_dialog->showNormal();
  m_dialog->resize(720, 500);
  m_dialog->hide();
  GeneralConfigOper::GetGeneralConfig(L"StocksPKDlg", L"StocksPKDlgSize", value);
  EXPECT_EQ(value, L"720,500");
  EXPECT_EQ(Posts(), "1,0,1,0");  // each show and hide posted
}

// At its default size the detail page gives the table two thirds of its width and the charts
// one, also with five stocks in the trend chart's legend: no child's minimum width pushes the
// split or widens the dialog.
TEST_F(PkHostDialog, TheDefaultSizeSplitsTableAndChartsTwoToOne) {
  PK_HOST_IN_INSTALLATION();
  m_centre->AddStock(0, "300750", QStringLiteral("宁川新能"));
  m_centre->AddStock(1, "601318", QStringLiteral("安泰保险"));
  CStocksPKDlg* dialog = Make();
  dialog->show();
  const QVector<STOCK_DEFINE> five{S::Stock(1, "600000"), S::Stock(1, "600036"), S::Stock(0, "000001"),
                                   S::Stock(0, "300750"), S::Stock(1, "601318")};
  dialog->ui.widgetPkList->setStocks(five, true);
  // The centre in memory is no DataHub, whose A-share test the data manager asks: the list is
  // announced as the manager announces it.
  Compare(five);
  emit CStockPKDataManager::getInstance()->currentStockPKListChanged();
  QWidget* trend = dialog->ui.widgetStockPkFinanceTrend;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    QWidget* last = trend->findChild<QWidget*>("stockwidget5");
    return last && last->isVisible();
  }));
  QApplication::processEvents();

  EXPECT_EQ(dialog->size(), QSize(850, 600));
  const int table = dialog->ui.widgetPkList->width();
  const int charts = trend->width();
  EXPECT_EQ(dialog->ui.widgetPkCompare->width(), charts);
  EXPECT_NEAR(table, 2 * charts, 3) << table << " : " << charts;
  EXPECT_LE(trend->minimumSizeHint().width(), charts);
  for (QWidget* child : trend->findChildren<QWidget*>()) {
    if (!child->isVisible()) continue;
    EXPECT_LE(child->geometry().right(), trend->width()) << child->objectName().toStdString();
  }
  EXPECT_TRUE(dialog->grab().save(testsupport::OutputFolder("qdlgforge") + "/pk-host-default.png"));
  // The table's own sheet reaches its scroll bars (slim, no arrows) however early they were made.
  const QTableView* pkTable = dialog->ui.widgetPkList->tableView();
  EXPECT_EQ(pkTable->horizontalScrollBar()->sizeHint().height(), 8);
  EXPECT_EQ(pkTable->verticalScrollBar()->sizeHint().width(), 8);
}

TEST_F(PkHostDialog, PagesBroadcastsAndAPicture) {
  PK_HOST_IN_INSTALLATION();
  m_centre->AddRecord("a", "2025-11-13 10:00", {S::Stock(1, "600000"), S::Stock(1, "600036")});
  m_centre->AddRecord("b", "2025-11-14 15:30", {S::Stock(0, "000001"), S::Stock(1, "600000")});
  CStocksPKDlg* dialog = Make();
  EXPECT_EQ(dialog->objectName(), "CStocksPKDlg");
  EXPECT_EQ(dialog->minimumSize(), QSize(650, 380));
  EXPECT_EQ(dialog->ui.btnPKDetail->property("Checked").toString(), "true");
  EXPECT_EQ(dialog->ui.btnPKHistory->property("Checked").toString(), "false");
  dialog->show();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog->isVisible(); }));
  EXPECT_TRUE(dialog->ui.widgetPKDetail->isVisible());
  EXPECT_FALSE(dialog->ui.widgetPKHistory->isVisible());
  EXPECT_TRUE(dialog->ui.btnSaveRecord->isVisible());
  EXPECT_FALSE(dialog->ui.labelMaxHistoryCountTip->isVisible());
  // Centred on the available area of the screen under the cursor, but never above or left of
  // it: 850 x 600 on the offscreen 800 x 600 screen starts at its top left.
  const QRect area = QGuiApplication::screenAt(QCursor::pos())->availableGeometry();
  ASSERT_GT(dialog->width(), area.width());
  EXPECT_EQ(dialog->pos(), area.topLeft());

  const int listings = m_centre->m_listings;
  dialog->ui.btnPKHistory->click();
  EXPECT_EQ(dialog->m_currentPage, 1);
  EXPECT_TRUE(dialog->ui.widgetPKHistory->isVisible());
  EXPECT_FALSE(dialog->ui.btnSaveRecord->isVisible());
  EXPECT_TRUE(dialog->ui.labelMaxHistoryCountTip->isVisible());
  EXPECT_EQ(dialog->ui.btnPKHistory->property("Checked").toString(), "true");
  EXPECT_EQ(m_centre->m_listings, listings + 1);  // read on becoming visible
  dialog->ui.btnPKHistory->click();               // already there: nothing
  EXPECT_EQ(m_centre->m_listings, listings + 1);
  ASSERT_EQ(dialog->ui.widgetPKHistory->m_model->rowCount(), 2);
  QApplication::processEvents();
  EXPECT_TRUE(dialog->grab().save(testsupport::OutputFolder("qdlgforge") + "/pk-host-history.png"));

  // 244 reloads the visible history; 135 restyles.
  m_centre->AddRecord("c", "t", {S::Stock(1, "600036")});
  dialog->recvBroadcast(244, BROADCAST_DATA());
  EXPECT_EQ(dialog->ui.widgetPKHistory->m_model->rowCount(), 3);
  dialog->recvBroadcast(135, BROADCAST_DATA());
  EXPECT_EQ(dialog->ui.widgetPKHistory->m_model->rowCount(), 3);

  // Reopen a record: detail page, that record's uuid.
  QVector<STOCK_DEFINE> stocks{S::Stock(1, "600036")};
  emit dialog->ui.widgetPKHistory->showPkRecordDetail(stocks, "c");
  EXPECT_EQ(dialog->m_currentPage, 0);
  EXPECT_EQ(dialog->m_currentRecordUuid, "c");

  // A new stock through the parameter starts a new comparison; a wrong class is refused.
  CPackager<_STOCK_DEFINE>* packager = new CPackager<_STOCK_DEFINE>(S::Stock(1, "600000"));
  EXPECT_TRUE(dialog->setDlgParam(static_cast<IUnknown*>(packager)));
  EXPECT_EQ(dialog->m_currentRecordUuid, "");
  CComPtr<CPackager<int>> wrong(new CPackager<int>());
  EXPECT_FALSE(dialog->setDlgParam(static_cast<IUnknown*>(wrong.p)));
  EXPECT_FALSE(dialog->setDlgParam(nullptr));

  // Hidden on the history page, shown again on PK detail; 244 on a hidden history reads nothing.
  dialog->ui.btnPKHistory->click();
  dialog->hide();
  const int before = m_centre->m_listings;
  dialog->recvBroadcast(244, BROADCAST_DATA());
  EXPECT_EQ(m_centre->m_listings, before);
  dialog->show();
  EXPECT_EQ(dialog->m_currentPage, 0);
  // The picture once the page is laid out: before, the table and charts stand at their made sizes
  // (the chart wider than the table).
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return dialog->ui.widgetPkList->width() > dialog->ui.widgetStockPkFinanceTrend->width(); }));
  EXPECT_TRUE(dialog->grab().save(testsupport::OutputFolder("qdlgforge") + "/pk-host-detail.png"));

  // 183 (another user) closes it.
  dialog->recvBroadcast(183, BROADCAST_DATA());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Posts(), "1,0,1,0");
}

}  // namespace
