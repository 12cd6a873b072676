// The tag bar of the add-stocks dialog on the offscreen platform: capacity and its signals,
// re-adds by key, closing chips, reordering by (synthetic) drops, the flow layout's height, and
// a picture of a full bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "qdlgforge/pkdialogs/CFlowLayout.h"
#include "qdlgforge/pkdialogs/CTagBar.h"
#include "qdlgforge/pkdialogs/CTagChip.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

const bool s_qt = testsupport::UseQtTestApplication();

STOCK_INFO Stock(unsigned char market, const char* code, const QString& name) {
  return STOCK_INFO{pkStockKey(market, code), name};
}

const STOCK_INFO kStocks[] = {Stock(1, "600000", "青川银行"), Stock(1, "600036", "海陵银行"),
                              Stock(0, "000001", "平川银行"), Stock(0, "300750", "宁山时代"),
                              Stock(0, "830799", "艾融北方"), Stock(1, "601318", "安泰保险")};

QStringList Names(const CTagBar& bar) {
  QStringList names;
  for (const STOCK_INFO& info : bar.stocks()) names << info.name;
  return names;
}

// The recent keys as a standard vector (GCC misreads QVector's list construction of packed keys).
std::vector<STOCK_DEFINE> Recent(const CTagBar& bar) {
  return std::vector<STOCK_DEFINE>(bar.recentStocks().begin(), bar.recentStocks().end());
}

QStringList ChipTexts(const CTagBar& bar) {
  QStringList texts;
  for (int i = 0; i < CTagBar::kMaxStocks; ++i)
    if (!bar.chip(i)->isHidden()) texts << bar.chip(i)->findChild<QLabel*>("LabelTagChipText")->text();
  return texts;
}

// Message boxes answered by a script, their texts kept in a transcript.
class CScriptedBoxes {
 public:
  CScriptedBoxes() {
    m_folder.Write("script", "IDOK\nIDOK\n");
    m_script.emplace("PLATFORM_MESSAGEBOX_SCRIPT", m_folder.Native("script"));
    m_transcript.emplace("PLATFORM_MESSAGEBOX_TRANSCRIPT", m_folder.Native("transcript"));
  }
  QString Transcript() const {
    QFile file(QString::fromStdString(m_folder.Native("transcript")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

 private:
  testsupport::CTempFolder m_folder{"pk-tagbar"};
  std::optional<testsupport::CScopedEnv> m_script, m_transcript;
};

// A bar laid out at a known width, shown, holding the first `count` stocks.
struct CShownBar {
  explicit CShownBar(int count) {
    bar.resize(330, 80);
    for (int i = 0; i < count; ++i) bar.addStock(kStocks[i]);
    bar.show();
    testsupport::PumpUntil([this] { return bar.isVisible(); });
    bar.flowLayout()->activate();
  }
  CTagBar bar;
};

// A drag of `data` in `format` moved over and dropped at `at` (bar coordinates), handed to the
// bar as the drag machinery hands them (the application routes synthetic drops elsewhere);
// whether the move and the drop were accepted (they must agree).
bool Drop(CTagBar& bar, const QByteArray& data, const QPoint& at, const QString& format = "application/x-tagchip") {
  QMimeData mime;
  mime.setData(format, data);
  QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  move.ignore();
  static_cast<QObject&>(bar).event(&move);
  QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  drop.ignore();
  static_cast<QObject&>(bar).event(&drop);
  EXPECT_EQ(move.isAccepted(), drop.isAccepted()) << format.toStdString();
  return drop.isAccepted();
}
QByteArray Number(const CTagChip* chip) { return QByteArray::number(chip->identity()); }
QPoint CentreOf(const CTagChip* chip) { return chip->geometry().center(); }

TEST(TagBar, FiveStocksFillItAndASixthIsRefusedWithTheTip) {
  CScriptedBoxes boxes;
  CTagBar bar;
  QSignalSpy capacity(&bar, &CTagBar::capacityChanged);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(bar.addStock(kStocks[i]));
  ASSERT_EQ(capacity.count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(capacity[i][0].toBool(), i == 4) << i;
  EXPECT_EQ(ChipTexts(bar), (QStringList{"青川银行", "海陵银行", "平川银行", "宁山时代", "艾融北方"}));

  const QVector<STOCK_DEFINE> recent = bar.recentStocks();
  EXPECT_FALSE(bar.addStock(kStocks[5]));
  EXPECT_EQ(capacity.count(), 5);
  EXPECT_EQ(Names(bar).size(), 5);
  EXPECT_EQ(bar.recentStocks(), recent);
  EXPECT_FALSE(bar.containsStock(kStocks[5].stock));
  const QString transcript = boxes.Transcript();
  EXPECT_TRUE(transcript.contains("\"caption\":\"提示\"")) << transcript.toStdString();
  EXPECT_TRUE(transcript.contains("仅支持添加最多5个股票，请删除后重试。")) << transcript.toStdString();

  // An empty name is refused without a word.
  CTagBar other;
  EXPECT_FALSE(other.addStock(Stock(1, "600000", "")));
  EXPECT_TRUE(other.stocks().isEmpty());
}

TEST(TagBar, AReAddByKeyMovesTheChipToTheFrontRenamedWithoutASignal) {
  CTagBar bar;
  for (int i = 0; i < 3; ++i) bar.addStock(kStocks[i]);
  QSignalSpy capacity(&bar, &CTagBar::capacityChanged);
  // The third stock again, then the first under another name (as a search result names it).
  EXPECT_TRUE(bar.addStock(kStocks[2]));
  EXPECT_EQ(Names(bar), (QStringList{"平川银行", "青川银行", "海陵银行"}));
  EXPECT_TRUE(bar.addStock(Stock(1, "600000", "青川银行股份")));
  EXPECT_EQ(Names(bar), (QStringList{"青川银行股份", "平川银行", "海陵银行"}));
  EXPECT_EQ(ChipTexts(bar), Names(bar));
  EXPECT_EQ(capacity.count(), 0);
  EXPECT_EQ(Recent(bar), (std::vector<STOCK_DEFINE>{kStocks[1].stock, kStocks[2].stock, kStocks[0].stock}));

  // Removal goes by key too, whichever name the caller knows.
  QSignalSpy unchecked(&bar, &CTagBar::unCheckStock);
  bar.removeStock(kStocks[0]);
  EXPECT_EQ(Names(bar), (QStringList{"平川银行", "海陵银行"}));
  EXPECT_FALSE(bar.containsStock(kStocks[0].stock));
  EXPECT_EQ(Recent(bar), (std::vector<STOCK_DEFINE>{kStocks[1].stock, kStocks[2].stock}));
  ASSERT_EQ(unchecked.count(), 1);
  EXPECT_EQ(unchecked[0][0].value<STOCK_DEFINE>(), kStocks[0].stock);
}

TEST(TagBar, ClosingAChipShiftsTheOthersAndTheLastShowsTheEmptyTip) {
  CShownBar shown(5);
  CTagBar& bar = shown.bar;
  QLabel* tip = bar.findChild<QLabel*>("labelEmptyStockTip");
  ASSERT_TRUE(tip);
  EXPECT_TRUE(tip->isHidden());
  QSignalSpy capacity(&bar, &CTagBar::capacityChanged);
  QSignalSpy unchecked(&bar, &CTagBar::unCheckStock);
  bar.chip(1)->findChild<QToolButton*>("BtnTagChipClose")->click();
  EXPECT_EQ(ChipTexts(bar), (QStringList{"青川银行", "平川银行", "宁山时代", "艾融北方"}));
  ASSERT_EQ(capacity.count(), 1);
  EXPECT_FALSE(capacity[0][0].toBool());
  ASSERT_EQ(unchecked.count(), 1);
  EXPECT_EQ(unchecked[0][0].value<STOCK_DEFINE>(), kStocks[1].stock);

  while (!bar.stocks().isEmpty()) bar.chip(0)->findChild<QToolButton*>("BtnTagChipClose")->click();
  EXPECT_FALSE(tip->isHidden());
  EXPECT_TRUE(ChipTexts(bar).isEmpty());
  EXPECT_TRUE(bar.recentStocks().isEmpty());
}

TEST(TagBar, ADropReordersOnlyVisibleChipsOfThisBar) {
  CShownBar shown(4);
  CTagBar& bar = shown.bar;
  CTagBar foreign;
  struct Case {
    const char* what;
    QByteArray number;
    QPoint at;
    QString format;
    bool accepted;
  };
  const Case cases[] = {
      {"onto itself", Number(bar.chip(2)), CentreOf(bar.chip(2)), "application/x-tagchip", false},
      {"onto free space", Number(bar.chip(2)), QPoint(325, 75), "application/x-tagchip", false},
      {"onto a hidden chip", Number(bar.chip(0)), bar.chip(4)->geometry().center(), "application/x-tagchip", false},
      {"a hidden chip dragged", Number(bar.chip(4)), CentreOf(bar.chip(0)), "application/x-tagchip", false},
      {"another bar's chip", Number(foreign.chip(3)), CentreOf(bar.chip(0)), "application/x-tagchip", false},
      {"number 0", "0", CentreOf(bar.chip(0)), "application/x-tagchip", false},
      {"not a number", "chip", CentreOf(bar.chip(0)), "application/x-tagchip", false},
      {"other data", Number(bar.chip(3)), CentreOf(bar.chip(0)), "text/plain", false},
  };
  const QStringList before = Names(bar);
  for (const Case& c : cases) {
    EXPECT_EQ(Drop(bar, c.number, c.at, c.format), c.accepted) << c.what;
    EXPECT_EQ(Names(bar), before) << c.what;
  }
  const QVector<STOCK_DEFINE> recent = bar.recentStocks();
  EXPECT_TRUE(Drop(bar, Number(bar.chip(3)), CentreOf(bar.chip(0))));
  EXPECT_EQ(Names(bar), (QStringList{"宁山时代", "青川银行", "海陵银行", "平川银行"}));
  EXPECT_EQ(ChipTexts(bar), Names(bar));
  EXPECT_EQ(bar.recentStocks(), recent);
  EXPECT_TRUE(Drop(bar, Number(bar.chip(0)), CentreOf(bar.chip(2))));
  EXPECT_EQ(Names(bar), (QStringList{"青川银行", "海陵银行", "宁山时代", "平川银行"}));
}

// A chip pressed and moved by the start distance with the left button held starts its own drag,
// carrying its identity number; dropped on the first chip, it moves there.
TEST(TagBar, AChipMovedWithTheButtonHeldStartsItsOwnDrag) {
  CShownBar shown(4);
  CTagBar& bar = shown.bar;
  CTagChip* fourth = bar.chip(3);
  const QPoint press(6, 6);
  QTest::mousePress(fourth, Qt::LeftButton, Qt::NoModifier, press);

  QByteArray carried;
  QString formats;
  bool dragged = false;
  // Inside the drag's own loop where the platform runs one, else right after it.
  QTimer::singleShot(0, [&] {
    if (QDrag* drag = fourth->findChild<QDrag*>()) {
      dragged = true;
      formats = drag->mimeData()->formats().join(',');
      carried = drag->mimeData()->data("application/x-tagchip");
    }
    QDrag::cancel();
  });
  const QPoint shortOfIt = press + QPoint(QApplication::startDragDistance() - 1, 0);
  QMouseEvent nearly(QEvent::MouseMove, shortOfIt, fourth->mapToGlobal(shortOfIt), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
  QApplication::sendEvent(fourth, &nearly);
  EXPECT_EQ(fourth->findChild<QDrag*>(), nullptr);  // one pixel short: no drag
  const QPoint far = press + QPoint(QApplication::startDragDistance(), 0);
  QMouseEvent move(QEvent::MouseMove, far, fourth->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(fourth, &move);
  QApplication::processEvents();

  ASSERT_TRUE(dragged);
  EXPECT_EQ(formats, QStringLiteral("application/x-tagchip"));
  EXPECT_EQ(carried, Number(fourth));
  EXPECT_TRUE(Drop(bar, carried, CentreOf(bar.chip(0))));
  EXPECT_EQ(ChipTexts(bar).first(), kStocks[3].name);
}

TEST(TagBar, ChipIdentitiesAreDistinctNonzeroSerials) {
  CTagBar first, second;
  QSet<quint64> seen;
  for (const CTagBar* bar : {&first, &second})
    for (int i = 0; i < CTagBar::kMaxStocks; ++i) {
      EXPECT_NE(bar->chip(i)->identity(), 0u);
      seen.insert(bar->chip(i)->identity());
      EXPECT_EQ(bar->chipIndexOf(bar->chip(i)->identity()), i);
    }
  EXPECT_EQ(seen.size(), 2 * CTagBar::kMaxStocks);
  EXPECT_EQ(first.chipIndexOf(0), CTagBar::kMaxStocks);
  EXPECT_EQ(first.chipIndexOf(second.chip(0)->identity()), CTagBar::kMaxStocks);
}

TEST(TagBar, TheFlowLayoutWrapsAndMeasuresItsHeight) {
  CShownBar empty(0);
  // Top margin 0 + the tip's 24 + bottom margin 6.
  EXPECT_EQ(empty.bar.flowLayout()->heightForWidth(330), 30);

  CShownBar full(5);
  CFlowLayout* layout = full.bar.flowLayout();
  const int narrow = layout->heightForWidth(150);
  const int wide = layout->heightForWidth(2000);
  EXPECT_EQ(wide, 24 + 6);  // one line
  EXPECT_GT(narrow, wide);
  EXPECT_EQ((narrow - 6 + 6) % (24 + 6), 0) << narrow;  // whole lines of 24 with gaps of 6
  // Chips sit at the left margin or 6 pixels behind the one before.
  for (int i = 1; i < 5; ++i) {
    const QRect before = full.bar.chip(i - 1)->geometry(), now = full.bar.chip(i)->geometry();
    if (now.y() == before.y()) EXPECT_EQ(now.x(), before.right() + 1 + 6) << i;
    else EXPECT_EQ(now.x(), 15) << i;
  }
  // A single item wider than the rectangle stays on the first line.
  EXPECT_EQ(layout->heightForWidth(10) % (24 + 6), 0);

  full.bar.setStyleSheet(
      "CTagBar{background:#1f2125;} CTagChip{background:#33363c;border-radius:3px;} "
      "QLabel#LabelTagChipText{color:#e0e0e0;}");
  full.bar.resize(330, layout->heightForWidth(330));
  testsupport::PumpUntil([&] { return full.bar.isVisible(); });
  const std::string png = testsupport::SavePng(full.bar.grab().toImage(), "qdlgforge", "tag-bar");
  EXPECT_FALSE(png.empty());
}

}  // namespace
