// The comparison table's delegate on a plain table view (offscreen, the installed skin): hover
// feedback and clicks in the header row through real mouse events on the view, the tip window,
// and the colours of painted cells. A small standard model stands in for the table's model, so
// each role is set exactly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pklist/StockPKDelegate.h"
#include "qdlgforge/pklist/StockPKModel.h"
#include "qdlgforge/tests/PkManagerState.h"

namespace {

std::map<std::string, std::string> InstalledSkin() {
  std::map<std::string, std::string> files = {{"config/StockPkFormulaList.xml",
                                               "<L><FormulaType name=\"q\"><FormulaItem id=\"10001\" visible=\"1\" "
                                               "itemReqType=\"0\"/></FormulaType></L>"}};
  for (const char* name : {"config/palette.xml", "config/palette_white.xml", "config/palette_gray.xml",
                           "config/palette_font.xml", "Qss/common.qss", "res/kwapp.rcc"}) {
    QFile file(QString(SUITE_BIN_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    files[name] = file.readAll().toStdString();
  }
  return files;
}

// Header row (60 high), two stocks and the add column; row 1 a price rising and best, row 2 a
// best value, row 3 the section row.
class CTable {
 public:
  CTable() {
    model.setRowCount(4);
    model.setColumnCount(5);
    const QStringList header{"模块", "对比项目", "600000\n浦发银行", "000001", "添加"};
    for (int c = 0; c < 5; ++c) model.setData(model.index(0, c), header[c]);
    for (int r = 1; r < 4; ++r)
      for (int c = 0; c < 4; ++c) model.setData(model.index(r, c), c < 2 ? QString("x") : QString("8.88"));
    model.setData(model.index(1, 2), 1, StockPKDirectionRole);
    model.setData(model.index(1, 2), true, StockPKBestRole);
    model.setData(model.index(2, 3), true, StockPKBestRole);
    for (int c = 0; c < 5; ++c) model.setData(model.index(3, c), true, StockPKSectionRole);
    delegate.loadPalette();
    tip = new QLabel(&view);
    tip->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    delegate.m_pTipLabel = tip;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setMouseTracking(true);
    view.setShowGrid(false);
    view.setFrameShape(QFrame::NoFrame);
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.setColumnWidth(0, 80);
    view.setColumnWidth(1, 180);
    view.verticalHeader()->setDefaultSectionSize(32);
    view.setRowHeight(0, 60);
    view.setGeometry(0, 0, 700, 200);
    view.show();
  }
  QRect cell(int row, int column) const { return view.visualRect(model.index(row, column)); }
  void send(QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
  }
  // A press and its release: the view hands a release to the delegate only after a press on
  // the same cell.
  void click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    send(QEvent::MouseButtonPress, at, button);
    send(QEvent::MouseButtonRelease, at, button);
  }
  Qt::CursorShape cursor() const { return view.cursor().shape(); }

  QStandardItemModel model;
  StockPKDelegate delegate{*CStockPKDataManager::getInstance()};
  QTableView view;
  QLabel* tip = nullptr;
};

QPoint centre(const QRect& rect) { return rect.center(); }

TEST(StockPKDelegate, HoverMovesBetweenTargetsRepaintOnceAndKeepTheHand) {
  TESTSUPPORT_IN_PROGRAM_COPY(InstalledSkin());
  testsupport::CQtApplication app;
  CTable table;
  QSignalSpy updates(&table.delegate, &StockPKDelegate::signalUpdateIndex);
  const QRect stock = table.cell(0, 2);
  const QRect remove(stock.right() - 20, stock.top() + 5, 15, 15);

  table.send(QEvent::MouseMove, centre(remove));
  EXPECT_EQ(table.delegate.m_nHoverPart, HoverDelete);
  EXPECT_EQ(table.delegate.m_nHoverColumn, 2);
  EXPECT_EQ(table.cursor(), Qt::PointingHandCursor);
  table.send(QEvent::MouseMove, centre(remove) + QPoint(1, 0));  // same target: nothing new
  ASSERT_EQ(updates.count(), 1);

  table.send(QEvent::MouseMove, QPoint(stock.left() + 20, stock.center().y()));
  EXPECT_EQ(table.delegate.m_nHoverPart, HoverStock);
  EXPECT_EQ(updates.count(), 2);
  EXPECT_EQ(table.cursor(), Qt::PointingHandCursor);

  // Into a data row: hover cleared, the header cell repainted, the arrow back.
  table.send(QEvent::MouseMove, centre(table.cell(1, 2)));
  EXPECT_EQ(table.delegate.m_nHoverPart, HoverNone);
  EXPECT_EQ(table.delegate.m_nHoverColumn, -1);
  ASSERT_EQ(updates.count(), 3);
  EXPECT_EQ(updates[2][0].toModelIndex(), table.model.index(0, 2));
  EXPECT_EQ(table.cursor(), Qt::ArrowCursor);
}

TEST(StockPKDelegate, TheTipShowsBesideTheMouseOverItsIconOnlyAndTheCheckBoxTakesTheHand) {
  TESTSUPPORT_IN_PROGRAM_COPY(InstalledSkin());
  testsupport::CQtApplication app;
  CTable table;
  const QRect items = table.cell(0, 1);
  // Measured in the font the header text is drawn in.
  const QFont font = table.delegate.m_pTextFont ? *table.delegate.m_pTextFont : table.view.font();
  const int w = QFontMetrics(font).horizontalAdvance(QStringLiteral("高亮最优"));
  const QRect lower(items.left(), items.top() + items.height() / 2, items.width(), items.height() / 2);
  const QPoint tipIcon(lower.left() + w + 34 + 7, lower.top() + lower.height() / 2);

  table.send(QEvent::MouseMove, tipIcon);
  EXPECT_EQ(table.delegate.m_nHoverPart, HoverTip);
  EXPECT_TRUE(table.tip->isVisible());
  EXPECT_EQ(table.tip->pos(), table.view.viewport()->mapToGlobal(tipIcon) + QPoint(15, 15));
  EXPECT_EQ(table.tip->text(), StockPKDelegate::tipText());
  EXPECT_EQ(table.cursor(), Qt::ArrowCursor);

  table.send(QEvent::MouseMove, QPoint(lower.left() + 12, tipIcon.y()));
  EXPECT_EQ(table.delegate.m_nHoverPart, HoverHighlight);
  EXPECT_FALSE(table.tip->isVisible());
  EXPECT_EQ(table.cursor(), Qt::PointingHandCursor);

  // The last pixel of the text still toggles.
  QSignalSpy toggled(&table.delegate, &StockPKDelegate::signalToggleHighlight);
  table.click(QPoint(lower.left() + w + 29, tipIcon.y()));
  EXPECT_EQ(toggled.count(), 1);
}

// Each release: hover cleared and repainted first, then the target's signal; other buttons and
// the tip icon act on nothing.
TEST(StockPKDelegate, LeftReleasesEmitTheTargetsSignalAfterClearingTheHover) {
  TESTSUPPORT_IN_PROGRAM_COPY(InstalledSkin());
  testsupport::CQtApplication app;
  CTable table;
  StockPKDelegate& d = table.delegate;
  QStringList order;
  QObject::connect(&d, &StockPKDelegate::signalUpdateIndex,
                   [&order, &d](QModelIndex) { order << QString("update %1").arg(d.m_nHoverPart); });
  QObject::connect(&d, &StockPKDelegate::signalOpenSettings, [&order] { order << "settings"; });
  QObject::connect(&d, &StockPKDelegate::signalAddColumn, [&order] { order << "add"; });
  QObject::connect(&d, &StockPKDelegate::signalRemoveColumn, [&order](int c) { order << QString("remove %1").arg(c); });
  QObject::connect(&d, &StockPKDelegate::signalJumpToStock, [&order](int c) { order << QString("jump %1").arg(c); });

  const QRect head = table.cell(0, 0);
  const QPoint settings(head.right() - 29 + 7, head.center().y());
  table.send(QEvent::MouseMove, settings);
  order.clear();
  table.click(settings);
  EXPECT_EQ(order, (QStringList{"update 0", "settings"}));
  EXPECT_EQ(d.m_nHoverPart, HoverNone);

  const QRect stock = table.cell(0, 3);
  const QPoint remove(stock.right() - 12, stock.top() + 12);
  const struct {
    QPoint at;
    Qt::MouseButton button;
    QStringList expected;
  } releases[] = {
      {remove, Qt::RightButton, {}},
      {remove, Qt::LeftButton, {"remove 3"}},
      {QPoint(stock.left() + 20, stock.center().y()), Qt::LeftButton, {"jump 3"}},
      {centre(table.cell(0, 4)), Qt::LeftButton, {"add"}},
      {QPoint(stock.left() + 2, stock.top() + 2), Qt::LeftButton, {}},  // the cell's margin
  };
  for (const auto& release : releases) {
    order.clear();
    table.click(release.at, release.button);
    EXPECT_EQ(order, release.expected) << release.at.x() << "," << release.at.y();
  }
}

// A pixel of the colour, give or take the smoothing of text edges.
bool hasColour(const QImage& image, const QRect& rect, const QColor& colour) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green()) +
              qAbs(pixel.blue() - colour.blue()) <=
          24)
        return true;
    }
  return false;
}

TEST(StockPKDelegate, PaintedCellsShowSelectionDirectionOverBestAndTheCheckBoxState) {
  TESTSUPPORT_IN_PROGRAM_COPY(InstalledSkin());
  testsupport::CQtApplication app;
  CTable table;
  StockPKDelegate& d = table.delegate;
  ASSERT_NE(d.m_positiveColor, d.m_highlightTextColor);
  ASSERT_NE(d.m_selectedBgColor, d.m_bkColor);
  d.m_nSelectedRow = 2;
  const auto grab = [&table] {
    table.view.viewport()->update();
    return table.view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  QImage image = grab();
  image.save(testsupport::OutputFolder("qdlgforge") + "/pk-painting-cells.png");

  const auto fill = [&image](const QRect& rect) { return image.pixelColor(rect.left() + 3, rect.top() + 3); };
  EXPECT_EQ(fill(table.cell(1, 2)), d.m_bkColor);
  EXPECT_EQ(fill(table.cell(2, 2)), d.m_selectedBgColor);  // the selected row
  EXPECT_EQ(fill(table.cell(1, 0)), d.m_selectedBgColor);  // columns 0 and 1 always
  EXPECT_EQ(fill(table.cell(3, 3)), d.m_bkColor);          // section row
  EXPECT_EQ(image.pixelColor(table.cell(1, 2).bottomLeft()), d.m_borderColor);

  // Rising and best: the rise colour wins; best alone: the highlight colour.
  EXPECT_TRUE(hasColour(image, table.cell(1, 2), d.m_positiveColor));
  EXPECT_FALSE(hasColour(image, table.cell(1, 2), d.m_highlightTextColor));
  EXPECT_TRUE(hasColour(image, table.cell(2, 3), d.m_highlightTextColor));
  EXPECT_FALSE(hasColour(image, table.cell(2, 2), d.m_highlightTextColor));

  // The check box follows the data manager's switch.
  const QRect items = table.cell(0, 1);
  const QRect lower(items.left(), items.top() + items.height() / 2 - 3, items.width(), items.height() / 2);
  const QRect box(lower.left() + 10, lower.top() + (lower.height() - 14) / 2, 14, 14);
  ASSERT_TRUE(d.m_pCheckedImage && !d.m_pCheckedImage->isNull());
  const QColor checkedFill(255, 102, 0);  // our checked box's fill
  EXPECT_FALSE(hasColour(image, box, checkedFill));
  CPkManagerState(*CStockPKDataManager::getInstance()).m_bHighLightSel = true;
  image = grab();
  EXPECT_TRUE(hasColour(image, box, checkedFill));
}

}  // namespace
