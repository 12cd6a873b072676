// The add-stocks dialog over the market-data centre's sample stocks, on the offscreen
// platform: opening with the caller's stocks, confirming (changed or not), the own-stock tab,
// Enter, the full bar and the search box feeding the chips. The recommendation tab has its own
// tests (PkRecommendTest.cpp).
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QAbstractItemModelTester>
#include <QTest>
#include <QTimer>

#include "AddStocksTestSupport.h"
#include "CPackager.h"
#include "IQDlgForge.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlg.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlgUi.h"
#include "qdlgforge/pkdialogs/CFlowLayout.h"
#include "qdlgforge/pkdialogs/CStockStyleDelegate.h"
#include "qdlgforge/pkdialogs/CStockTableModel.h"
#include "qdlgforge/pkdialogs/CTagBar.h"
#include "qdlgforge/pkdialogs/CTagChip.h"
#include "qdlgforge/search/CSearchEdit.h"
#include "testsupport/qt/QtTestApplication.h"

using namespace addstocks_test;

namespace {

// No report server: list requests fail at once on the discard port.
#define DIALOG_IN_INSTALLATION() \
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{"config/datahub/datahub.ini", CentreSettings("http://127.0.0.1:9")}}))

STOCK_DEFINE Key(const char* code, unsigned char market) { return pkStockKey(market, code); }

using CStocksPackager = CPackager<std::vector<_STOCK_DEFINE>*>;

// Opens the dialog on `stocks` as the comparison table does: a packager at count 0, which the
// dialog frees.
bool Open(CAddPKStocksDlg& dialog, std::vector<_STOCK_DEFINE>& stocks) {
  auto* packager = new CStocksPackager(&stocks);
  const bool opened = dialog.setDlgParam(packager);
  dialog.show();
  return opened && testsupport::PumpUntil([&] { return dialog.isVisible(); });
}

std::vector<STOCK_DEFINE> ChipKeys(const CAddPKStocksDlg& dialog) {
  std::vector<STOCK_DEFINE> keys;
  for (const STOCK_INFO& info : dialog.widgets().widgetTagBar->stocks()) keys.push_back(info.stock);
  return keys;
}

QStringList RowCodes(const CAddPKStocksDlg& dialog) {
  QStringList codes;
  for (const PK_CANDIDATE_ROW& row : dialog.stockModel()->rows()) codes << row.code;
  return codes;
}

void ClickRow(CAddPKStocksDlg& dialog, int row) {
  QTableView* table = dialog.widgets().tableViewStocks;
  const QRect cell = table->visualRect(dialog.stockModel()->index(row, 2));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

bool Checked(const CAddPKStocksDlg& dialog, int row) { return dialog.stockModel()->rows().at(row).selected; }

const std::vector<_STOCK_DEFINE> kFive = {Key("600000", 1), Key("600036", 1), Key("000001", 0), Key("300750", 0),
                                          Key("830799", 0)};

TEST(AddStocksDialog, OpensOnTheKnownStocksAndWritesOnlyAChangedChoice) {
  DIALOG_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CEnvironment environment;
  CAddPKStocksDlg dialog;
  CTagBar* bar = dialog.widgets().widgetTagBar;
  QSignalSpy capacity(bar, &CTagBar::capacityChanged);

  // Seven stocks, the second unknown: the first five known ones; the seventh is never read.
  std::vector<_STOCK_DEFINE> seven = {Key("600000", 1), Key("999999", 1), Key("600036", 1), Key("000001", 0),
                                      Key("300750", 0), Key("830799", 0), Key("601318", 1)};
  const std::vector<_STOCK_DEFINE> sevenBefore = seven;
  ASSERT_TRUE(Open(dialog, seven));
  EXPECT_EQ(ChipKeys(dialog), kFive);
  ASSERT_EQ(capacity.count(), 1);
  EXPECT_TRUE(capacity[0][0].toBool());
  EXPECT_EQ(bar->recentStocks().last(), Key("830799", 0));
  EXPECT_EQ(dialog.currentTab(), 0);
  EXPECT_TRUE(dialog.stockDelegate()->isFull());
  dialog.reject();
  EXPECT_EQ(seven, sevenBefore);

  // The same five again: confirming rejects and leaves the vector alone.
  std::vector<_STOCK_DEFINE> five = kFive;
  ASSERT_TRUE(Open(dialog, five));
  capacity.clear();
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.widgets().btnConfirm->click();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].toInt(), QDialog::Rejected);
  EXPECT_EQ(five, kFive);
  EXPECT_EQ(capacity.count(), 0);  // the count did not change

  // Dragging the fourth chip onto the first and confirming writes the new order, once.
  ASSERT_TRUE(Open(dialog, five));
  bar->flowLayout()->activate();
  QMimeData mime;
  mime.setData("application/x-tagchip", QByteArray::number(bar->chip(3)->identity()));
  QDropEvent drop(bar->chip(0)->geometry().center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject&>(*bar).event(&drop);
  ASSERT_TRUE(drop.isAccepted());
  finished.clear();
  dialog.widgets().btnConfirm->click();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].toInt(), QDialog::Accepted);
  EXPECT_EQ(five, (std::vector<_STOCK_DEFINE>{kFive[3], kFive[0], kFive[1], kFive[2], kFive[4]}));
  // The result is written once per opening: a later confirm only rejects.
  const std::vector<_STOCK_DEFINE> written = five;
  dialog.show();
  dialog.widgets().btnConfirm->click();
  EXPECT_EQ(five, written);

  // Parameters the dialog does not take change nothing.
  CPackager<int> other(1);
  other.AddRef();
  EXPECT_FALSE(dialog.setDlgParam(nullptr));
  EXPECT_FALSE(dialog.setDlgParam(static_cast<CUnknown*>(&other)));
  EXPECT_EQ(ChipKeys(dialog).size(), 5u);
}

TEST(AddStocksDialog, TheOwnStockTabListsHeldStocksFirstOnceAndConfirmsAnEmptyChoice) {
  DIALOG_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CEnvironment environment;
  CAddPKStocksDlg dialog;
  QAbstractItemModelTester tester(dialog.stockModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<_STOCK_DEFINE> stocks = {Key("600519", 1), Key("300750", 0)};
  ASSERT_TRUE(Open(dialog, stocks));
  dialog.widgets().btnSelfStocks->click();
  EXPECT_EQ(dialog.currentTab(), 1);
  EXPECT_EQ(dialog.widgets().btnSelfStocks->property("Checked").toString(), "true");
  EXPECT_EQ(dialog.widgets().btnRecommend->property("Checked").toString(), "false");
  EXPECT_FALSE(dialog.widgets().btnChangeBatch->isVisible());
  EXPECT_TRUE(dialog.widgets().btnConfirm->isVisible());
  // Held: 600000, 300750, 830799 (the fund left out); chosen: 600000 (held already), 600519,
  // 000001, 688981 (the Hong Kong stock left out).
  EXPECT_EQ(RowCodes(dialog), (QStringList{"600000", "300750", "830799", "600519", "000001", "688981"}));
  EXPECT_EQ(dialog.stockModel()->rows().at(0).name, "青川银行");
  for (int row = 0; row < 6; ++row) EXPECT_EQ(Checked(dialog, row), row == 1 || row == 3) << row;
  EXPECT_EQ(dialog.stockModel()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(dialog.stockModel()->index(3, 3).data().toString().isEmpty());

  const QImage picture = dialog.grab().toImage();
  const std::string png = testsupport::SavePng(picture, "qdlgforge", "add-stocks-own-stocks");
  EXPECT_FALSE(png.empty());
  // The frame's title shows whole, and its close button shows its image (the icons' grey), not
  // an empty square.
  auto* title = dialog.findChild<QLabel*>("dlgTitleText");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "添加股票(最多支持5个股票)");
  EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
  auto* close = dialog.findChild<QPushButton*>("dlgCloseBtn");
  ASSERT_NE(close, nullptr);
  const QImage closeImage = picture.copy(QRect(close->mapTo(&dialog, QPoint(0, 0)), close->size()));
  int grey = 0;
  for (int y = 0; y < closeImage.height(); ++y)
    for (int x = 0; x < closeImage.width(); ++x) grey += (closeImage.pixel(x, y) & 0xffffff) == 0xa0a4aa;
  EXPECT_GT(grey, 0);

  // Unchecking both rows removes both chips; confirming writes an empty vector.
  ClickRow(dialog, 1);
  ClickRow(dialog, 3);
  EXPECT_TRUE(ChipKeys(dialog).empty());
  EXPECT_FALSE(Checked(dialog, 1));
  EXPECT_TRUE(dialog.widgets().btnConfirm->isVisible());
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.widgets().btnConfirm->click();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].toInt(), QDialog::Accepted);
  EXPECT_TRUE(stocks.empty());
}

TEST(AddStocksDialog, EnterConfirmsOnlyWhileTheConfirmButtonShows) {
  DIALOG_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CEnvironment environment;
  CAddPKStocksDlg dialog;
  std::vector<_STOCK_DEFINE> stocks;
  ASSERT_TRUE(Open(dialog, stocks));
  QSignalSpy finished(&dialog, &QDialog::finished);
  // An empty recommendation tab shows the pair rows, not the table.
  EXPECT_FALSE(dialog.widgets().widgetStocksList->isVisible());
  EXPECT_TRUE(dialog.widgets().widgetRecommendPkGroups->isVisible());
  EXPECT_FALSE(dialog.widgets().labelHeaderStockCode->isVisible());
  EXPECT_TRUE(dialog.widgets().btnChangeBatch->isVisible());
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(dialog.isVisible());

  dialog.widgets().btnSelfStocks->click();
  ClickRow(dialog, 2);  // 830799
  EXPECT_EQ(ChipKeys(dialog), (std::vector<STOCK_DEFINE>{Key("830799", 0)}));
  QTest::keyClick(&dialog, Qt::Key_Return);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].toInt(), QDialog::Accepted);
  EXPECT_EQ(stocks, (std::vector<_STOCK_DEFINE>{Key("830799", 0)}));
}

TEST(AddStocksDialog, AFullBarRefusesRowsAndSearchResultsButMovesAChosenOneToTheFront) {
  DIALOG_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CEnvironment environment;
  CAddPKStocksDlg dialog;
  std::vector<_STOCK_DEFINE> stocks = kFive;
  ASSERT_TRUE(Open(dialog, stocks));
  dialog.widgets().btnSelfStocks->click();
  ASSERT_EQ(RowCodes(dialog).at(5), "688981");
  ClickRow(dialog, 5);
  EXPECT_FALSE(Checked(dialog, 5));
  EXPECT_EQ(ChipKeys(dialog), kFive);
  EXPECT_TRUE(environment.BoxTranscript().isEmpty());  // the delegate refused; no tip

  // A search result already chosen moves to the front; a sixth shows the tip.
  CSearchEdit* search = dialog.widgets().widgetEditSearch;
  dialog.activateWindow();
  search->setFocus();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return search->lineEdit()->hasFocus(); }));
  search->lineEdit()->setText("300750");
  QTest::keyClick(search->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(ChipKeys(dialog).front(), Key("300750", 0));
  EXPECT_EQ(dialog.widgets().widgetTagBar->recentStocks().last(), Key("300750", 0));
  EXPECT_EQ(dialog.currentTab(), 1);
  search->lineEdit()->setText("赤岭");
  QTest::keyClick(search->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(ChipKeys(dialog).size(), 5u);
  EXPECT_FALSE(dialog.widgets().widgetTagBar->containsStock(Key("600519", 1)));
  EXPECT_TRUE(environment.BoxTranscript().contains("仅支持添加最多5个股票，请删除后重试。"));

  // A checked row unchecks and frees a place; then an unchecked row may be checked.
  ClickRow(dialog, 0);  // 600000
  EXPECT_FALSE(Checked(dialog, 0));
  EXPECT_FALSE(dialog.widgets().widgetTagBar->containsStock(Key("600000", 1)));
  EXPECT_FALSE(dialog.stockDelegate()->isFull());
  ClickRow(dialog, 5);
  EXPECT_TRUE(Checked(dialog, 5));
  EXPECT_EQ(ChipKeys(dialog).back(), Key("688981", 1));
  // Closing a chip unchecks its row.
  dialog.widgets().widgetTagBar->chip(4)->findChild<QToolButton*>("BtnTagChipClose")->click();
  EXPECT_FALSE(Checked(dialog, 5));
}

// A dialog factory of the test's own, published in the environment, that makes the add-stocks
// dialog for type 2 (the library's factory comes with the comparison's host).
class CTestFactory : public IQDlgForge {
 public:
  QDialog* getDialog(int type, QWidget* parent) override {
    if (type != DIALOG_TYPE_ADD_PK_STOCKS || !parent) return nullptr;
    if (!m_dialog) m_dialog = new CAddPKStocksDlg(parent);
    return m_dialog;
  }
  QDialog* getDialogByHwnd(int, HWND) override { return nullptr; }
  QDialog* findDialog(int type, QWidget*) override { return type == DIALOG_TYPE_ADD_PK_STOCKS ? m_dialog : nullptr; }
  HWND findDialogWnd(int, HWND) override { return nullptr; }
  bool setDialogParam(int type, QWidget* parent, const void* param) override {
    QDialog* dialog = getDialog(type, parent);
    return dialog && static_cast<CAddPKStocksDlg*>(dialog)->setDlgParam(param);
  }
  bool setDialogParamByHwnd(int, HWND, const void*) override { return false; }

 private:
  CAddPKStocksDlg* m_dialog = nullptr;
};

// What the comparison table's add cell does: its stocks through a packager at count 0 to the
// factory's type-2 dialog, then the modal run; the vector holds the result when it returns 1.
int OpenFromTable(QWidget* table, std::vector<_STOCK_DEFINE>& stocks) {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  auto* factory = env ? dynamic_cast<IQDlgForge*>(env->m_pQDlgForgeFactory) : nullptr;
  if (!factory || !factory->setDialogParam(DIALOG_TYPE_ADD_PK_STOCKS, table, new CStocksPackager(&stocks))) return -1;
  QDialog* dialog = factory->getDialog(DIALOG_TYPE_ADD_PK_STOCKS, table);
  return dialog ? dialog->exec() : -1;
}

TEST(AddStocksDialog, TheTablesAddCellRunsItModallyThroughTheFactory) {
  DIALOG_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CEnvironment environment;
  CComPtr<CTestFactory> factory(new CTestFactory);
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, factory);
  QWidget table;
  table.show();

  // Own-stock tab, 830799 checked, confirmed: the table's vector gets the new choice.
  std::vector<_STOCK_DEFINE> stocks = {Key("600000", 1)};
  QTimer::singleShot(0, [&] {
    auto* dialog = static_cast<CAddPKStocksDlg*>(factory->findDialog(DIALOG_TYPE_ADD_PK_STOCKS, &table));
    dialog->widgets().btnSelfStocks->click();
    ClickRow(*dialog, 2);
    dialog->widgets().btnConfirm->click();
  });
  EXPECT_EQ(OpenFromTable(&table, stocks), QDialog::Accepted);
  EXPECT_EQ(stocks, (std::vector<_STOCK_DEFINE>{Key("600000", 1), Key("830799", 0)}));

  // Opened again on the result and closed by Escape: rejected, the vector as it was; the
  // dialog is the same object, on the recommendation tab again.
  QTimer::singleShot(0, [&] {
    auto* dialog = static_cast<CAddPKStocksDlg*>(factory->findDialog(DIALOG_TYPE_ADD_PK_STOCKS, &table));
    EXPECT_EQ(dialog->currentTab(), 0);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(OpenFromTable(&table, stocks), QDialog::Rejected);
  EXPECT_EQ(stocks, (std::vector<_STOCK_DEFINE>{Key("600000", 1), Key("830799", 0)}));
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, nullptr);
}

}  // namespace
