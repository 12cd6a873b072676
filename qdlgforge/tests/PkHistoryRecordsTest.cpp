// The saved-comparison page over a centre in memory: rows newest first with the stocks the
// centre still knows, the clicks of the operation cell and the stock links, deletion, the
// element command, hover cursors and a picture. Each test runs in a copy of this program inside
// an installation holding build/bin's skin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "EnvKit.h"
#include "PkInstalledSkin.h"
#include "PkTestCentre.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "qdlgforge/pkelements/CElementPkHistoryRecords.h"
#include "qdlgforge/pkelements/CPkRecordTableView.h"
#include "qdlgforge/pkelements/CPkRecordTableViewModel.h"
#include "qdlgforge/pkelements/CPkRecordTableViewStyleDelegate.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

#define PK_RECORDS_IN_INSTALLATION() TESTSUPPORT_IN_PROGRAM_COPY(PkInstalledSkin())

// An environment with the centre and the event processor, the skin of palette 0 loaded, and the
// element shown at a fixed size.
class PkRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::InProgramCopy()) return;
    m_app = std::make_unique<testsupport::CQtApplication>();
    m_env = CGlobalEnv::InitGlobalEnv();
    ASSERT_TRUE(m_env);
    m_centre = new CPkTestCentre();
    m_processor = new CPkTestEventProcessor();
    CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
    CGlobalEnv::SetMember(m_env->m_pElementEventProcessor, m_processor);
    CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
    m_centre->AddStock(1, "600000", QStringLiteral("浦发银行"));
    m_centre->AddStock(1, "600036", QStringLiteral("招商银行"));
    m_centre->AddStock(0, "000001", QStringLiteral("平安银行"));
    m_centre->AddStock(0, "300750", QStringLiteral("宁德时代"));
    m_centre->AddStock(1, "601318", QStringLiteral("中国平安"));
  }
  void TearDown() override {
    if (!m_env) return;
    m_element.reset();
    CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    CGlobalEnv::SetMember(m_env->m_pElementEventProcessor, nullptr);
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }

  CElementPkHistoryRecords* Show() {
    m_element = std::make_unique<CElementPkHistoryRecords>();
    m_element->resize(900, 400);
    m_element->show();
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return m_element->isVisible() && m_element->m_tableView->viewport()->width() > 0; }));
    QApplication::processEvents();
    return m_element.get();
  }
  QString Text(int row, int column) const { return m_element->m_model->index(row, column).data().toString(); }
  QWidget* Viewport() const { return m_element->m_tableView->viewport(); }
  QRect Cell(int row, int column) const {
    return m_element->m_tableView->visualRect(m_element->m_model->index(row, column));
  }
  void Click(const QPoint& at) { QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, at); }
  void MoveTo(const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
  }

  std::unique_ptr<testsupport::CQtApplication> m_app;
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CPkTestCentre> m_centre;
  CComPtr<CPkTestEventProcessor> m_processor;
  std::unique_ptr<CElementPkHistoryRecords> m_element;
};

using S = CPkTestCentre;

TEST_F(PkRecords, RowsComeNewestFirstWithTheStocksTheCentreStillKnowsShiftedLeft) {
  PK_RECORDS_IN_INSTALLATION();
  Show();
  EXPECT_EQ(m_element->m_model->rowCount(), 0);  // nothing saved: the header only
  EXPECT_TRUE(m_element->m_tableView->horizontalHeader()->isVisible());
  EXPECT_EQ(m_centre->m_listings, 1);  // read on show

  m_centre->AddRecord("a", "2025-11-12 09:30", {S::Stock(1, "600000"), S::Stock(1, "600036")});
  m_centre->AddRecord("b", "2025-11-13 10:00",
                      {S::Stock(1, "600000"), S::Stock(1, "999999"), S::Stock(0, "000001"), S::Stock(0, "300750")});
  m_centre->AddRecord("c", "2025-11-14 15:30", {S::Stock(0, "000001"), S::Stock(0, "300750"), S::Stock(1, "601318")});
  m_element->refreshRecords();
  ASSERT_EQ(m_element->m_model->rowCount(), 3);
  EXPECT_EQ(m_element->m_model->columnCount(), 7);
  EXPECT_EQ(m_element->m_model->rowCount(m_element->m_model->index(0, 0)), 0);

  // c, b, a; the three stocks of c in columns 1 to 3, 4 and 5 empty.
  EXPECT_EQ(Text(0, 0), "2025-11-14 15:30");
  EXPECT_EQ(Text(0, 1), QStringLiteral("000001  平安银行"));
  EXPECT_EQ(Text(0, 3), QStringLiteral("601318  中国平安"));
  EXPECT_EQ(Text(0, 4), "");
  EXPECT_EQ(Text(0, 5), "");
  EXPECT_EQ(Text(0, 6), "");
  // b's unknown 999999 is left out and the rest shift left.
  EXPECT_EQ(Text(1, 2), QStringLiteral("000001  平安银行"));
  EXPECT_EQ(Text(1, 3), QStringLiteral("300750  宁德时代"));
  EXPECT_EQ(Text(1, 4), "");
  EXPECT_EQ(Text(2, 0), "2025-11-12 09:30");
  EXPECT_EQ(m_element->m_model->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
  EXPECT_EQ(m_element->m_model->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  EXPECT_FALSE(m_element->m_model->index(0, 1).data(Qt::ToolTipRole).isValid());
  EXPECT_EQ(Cell(0, 0).width(), 130);
  EXPECT_EQ(Cell(0, 6).width(), 100);

  // Without a centre the rows stay.
  CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
  m_element->refreshRecords();
  EXPECT_EQ(m_element->m_model->rowCount(), 3);
}

TEST_F(PkRecords, OperationCellButtonAndIconReactAndTheGapBetweenDoesNot) {
  PK_RECORDS_IN_INSTALLATION();
  m_centre->AddRecord("a", "t1", {S::Stock(1, "600000")});
  m_centre->AddRecord("b", "t2", {S::Stock(1, "600036"), S::Stock(1, "999999"), S::Stock(0, "000001")});
  Show();
  QSignalSpy detail(m_element.get(), &CElementPkHistoryRecords::showPkRecordDetail);

  const QRect cell = Cell(0, 6);
  const QRect button = CPkRecordTableViewStyleDelegate::detailButtonRect(cell);
  const QRect icon = CPkRecordTableViewStyleDelegate::deleteIconRect(cell);
  const int gap = (cell.width() - 52) / 3;
  EXPECT_EQ(button, QRect(cell.left() + gap, cell.center().y() - 14, 40, 28));
  EXPECT_EQ(icon.left(), button.right() + 1 + gap);

  Click(QPoint(button.right() + gap / 2 + 1, cell.center().y()));  // between the two
  MoveTo(QPoint(button.right() + gap / 2 + 1, cell.center().y()));
  EXPECT_FALSE(Viewport()->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(detail.count(), 0);
  EXPECT_EQ(m_centre->m_deletes, 0);

  MoveTo(button.center());
  EXPECT_EQ(Viewport()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(m_element->m_tableView->m_hoverIndex, QPersistentModelIndex(m_element->m_model->index(0, 6)));
  Click(button.center());
  ASSERT_EQ(detail.count(), 1);
  const auto stocks = detail[0][0].value<QVector<STOCK_DEFINE>>();
  ASSERT_EQ(stocks.size(), 2);  // the stocks known at loading, in order
  EXPECT_EQ(stocks[0], S::Stock(1, "600036"));
  EXPECT_EQ(stocks[1], S::Stock(0, "000001"));
  EXPECT_EQ(detail[0][1].value<std::string>(), "b");

  // Delete the first row: gone at once, the others not read again.
  const int listings = m_centre->m_listings;
  Click(icon.center());
  EXPECT_EQ(m_centre->m_deletes, 1);
  ASSERT_EQ(m_element->m_model->rowCount(), 1);
  EXPECT_EQ(m_element->m_model->m_records[0].uuid, "a");
  EXPECT_EQ(m_centre->m_listings, listings);

  // A failed delete keeps the row; a row out of range deletes nothing.
  m_centre->m_failWrites = true;
  m_element->onRecordDeleteClicked(0);
  m_element->onRecordDeleteClicked(5);
  EXPECT_EQ(m_element->m_model->rowCount(), 1);
  EXPECT_EQ(m_centre->m_deletes, 2);
  m_element->onRecordDetailClicked(5);
  EXPECT_EQ(detail.count(), 1);

  // Leaving clears the hover.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(m_element->m_tableView, &leave);
  EXPECT_FALSE(m_element->m_tableView->m_hoverIndex.isValid());
}

TEST_F(PkRecords, AStockLinkSendsTheElementCommandAndEmptyColumnsIgnoreClicks) {
  PK_RECORDS_IN_INSTALLATION();
  m_centre->AddRecord("a", "t1", {S::Stock(1, "600000"), S::Stock(0, "300750"), S::Stock(1, "601318")});
  Show();
  MoveTo(Cell(0, 2).center());
  EXPECT_EQ(Viewport()->cursor().shape(), Qt::PointingHandCursor);
  Click(Cell(0, 2).center());
  ASSERT_EQ(m_processor->m_commands.size(), 1u);
  const CPkTestEventProcessor::Command& command = m_processor->m_commands[0];
  EXPECT_EQ(command.source, 0);
  EXPECT_EQ(command.command, "fszs");
  EXPECT_EQ(command.params,
            "<params><code>300750</code><market>0</market><change_style_with_cyc>1</change_style_with_cyc></params>");
  EXPECT_EQ(command.kind, "COMMAND");
  EXPECT_EQ(command.wParam, 0);
  EXPECT_EQ(command.lParam, 0);

  // Column 4 has no stock: no hand, and a click sends nothing; nor does the time column.
  MoveTo(Cell(0, 4).center());
  EXPECT_FALSE(Viewport()->testAttribute(Qt::WA_SetCursor));
  Click(Cell(0, 4).center());
  Click(Cell(0, 0).center());
  EXPECT_EQ(m_processor->m_commands.size(), 1u);

  // A stock the centre forgot since loading, or no processor: nothing sent.
  m_centre->m_stocks.erase({1, "601318"});
  Click(Cell(0, 3).center());
  CGlobalEnv::SetMember(m_env->m_pElementEventProcessor, nullptr);
  Click(Cell(0, 1).center());
  EXPECT_EQ(m_processor->m_commands.size(), 1u);
}

TEST(PkRecordCommand, TheCodeIsEscapedInTheParameterText) {
  EXPECT_EQ(CElementPkHistoryRecords::stockCommandParams("600000", 1),
            "<params><code>600000</code><market>1</market><change_style_with_cyc>1</change_style_with_cyc></params>");
  EXPECT_EQ(CElementPkHistoryRecords::stockCommandParams("a</code><x>&'\"", 0),
            "<params><code>a&lt;/code&gt;&lt;x&gt;&amp;&apos;&quot;</code><market>0</market>"
            "<change_style_with_cyc>1</change_style_with_cyc></params>");
}

TEST_F(PkRecords, PictureShowsHeaderTimesLinksAndOperations) {
  PK_RECORDS_IN_INSTALLATION();
  m_centre->AddRecord("a", "2025-11-13 10:00", {S::Stock(1, "600000"), S::Stock(1, "600036")});
  m_centre->AddRecord("b", "2025-11-14 15:30",
                      {S::Stock(0, "000001"), S::Stock(0, "300750"), S::Stock(1, "601318"), S::Stock(1, "600000"),
                       S::Stock(1, "600036")});
  Show();
  const QImage image = m_element->grab().toImage();
  const QString png = testsupport::OutputFolder("qdlgforge") + "/pk-records.png";
  EXPECT_TRUE(image.save(png));

  // The link colour appears in a stock cell and the operation cell; the header has its text.
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  const QRgb link = palette->getCustomColor("addPKStocksDlg.btnChangeBatch")->rgb();
  const QPoint offset = m_element->m_tableView->viewport()->mapTo(m_element.get(), QPoint(0, 0));
  auto hasColour = [&](const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (std::abs(qRed(image.pixel(x, y)) - qRed(colour)) + std::abs(qGreen(image.pixel(x, y)) - qGreen(colour)) +
                std::abs(qBlue(image.pixel(x, y)) - qBlue(colour)) <=
            30)  // text is antialiased: its core pixels come close to the colour
          return true;
    return false;
  };
  EXPECT_TRUE(hasColour(Cell(0, 5).translated(offset), link));
  EXPECT_TRUE(hasColour(CPkRecordTableViewStyleDelegate::detailButtonRect(Cell(1, 6)).translated(offset), link));
  EXPECT_FALSE(hasColour(Cell(1, 5).translated(offset), link));  // a has two stocks
  const QRgb text = palette->getCustomColor("qDlg.normalTextColor")->rgb();
  EXPECT_TRUE(hasColour(QRect(0, 0, 130, 40), text));
}

}  // namespace
