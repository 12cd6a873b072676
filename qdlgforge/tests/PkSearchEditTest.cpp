// The stock search box over the hot-key manager's search of the installation's stocks, on the
// offscreen platform: what it lists, the popup's size and place, the keys, choosing a row,
// leaving the box, and a picture of the open popup.
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QAbstractItemModelTester>
#include <QTest>
#include <QVBoxLayout>
#include <QProcess>
#include <QWindow>

#include "AddStocksTestSupport.h"
#include "qdlgforge/search/CSearchEdit.h"
#include "qdlgforge/search/CSearchResultDlg.h"
#include "qdlgforge/search/CSearchTableModel.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/Xvfb.h"
#include "testsupport/qt/QtTestApplication.h"

using namespace addstocks_test;

namespace {

// Twelve Shanghai A shares under "6001", funds and Hong Kong stocks beside them.
std::string SearchStocks() {
  std::string stocks = R"({"stocks": [)";
  for (int i = 0; i < 12; ++i)
    stocks += R"({"code": "6001)" + QString::number(i).rightJustified(2, '0').toStdString() +
              R"(", "market": 1, "name": "测试)" + std::to_string(i) + R"(号", "kind": "a_share"},)";
  stocks += R"({"code": "510300", "market": 1, "name": "沪深ETF", "kind": "fund"},
    {"code": "510500", "market": 1, "name": "中证ETF", "kind": "fund"},
    {"code": "02618", "market": 5, "name": "港岛物流", "kind": "hk"},
    {"code": "830799", "market": 0, "name": "北辰科技", "kind": "bj_a_share"},
    {"code": "000001", "market": 0, "name": "平川银行", "kind": "a_share"}]})";
  return stocks;
}

#define SEARCH_IN_INSTALLATION() \
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{"config/datahub/stocks.json", SearchStocks()}}))

// The box inside a dialog that notes the keys reaching it.
class CHost : public QDialog {
 public:
  CHost() {
    auto* layout = new QVBoxLayout(this);
    box = new CSearchEdit(this);
    box->setFixedSize(190, 30);
    box->setSearchTypes({11, 12, 13, 14, 15, 19, 73});
    layout->addWidget(box);
    other = new QPushButton("other", this);
    layout->addWidget(other);
    setGeometry(100, 100, 260, 120);
  }
  void keyPressEvent(QKeyEvent* event) override {
    keys.append(event->key());
    QDialog::keyPressEvent(event);
  }
  bool Shown() {
    show();
    activateWindow();
    box->setFocus();
    return testsupport::PumpUntil([this] { return box->lineEdit()->hasFocus(); });
  }
  QTableView* Table() const { return box->popup()->tableView(); }
  int CurrentRow() const { return Table()->currentIndex().row(); }
  void Key(int key) { QTest::keyClick(box->lineEdit(), static_cast<Qt::Key>(key)); }

  CSearchEdit* box = nullptr;
  QPushButton* other = nullptr;
  QList<int> keys;
};

TEST(SearchEdit, ListsOnlyASharesInAPopupOfAtMostEightRowsUnderTheBox) {
  SEARCH_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CEnvironment environment;
  CHost host;
  ASSERT_TRUE(host.Shown());
  QAbstractItemModelTester tester(host.box->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  CSearchResultDlg* popup = host.box->popup();

  host.box->lineEdit()->setText("6001");
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(host.box->model()->rowCount(), 12);
  EXPECT_EQ(popup->size(), QSize(190, 8 * 26 + 2));
  EXPECT_EQ(popup->pos(), host.box->mapToGlobal(QPoint(0, host.box->height())));
  EXPECT_EQ(host.CurrentRow(), 0);
  const QModelIndex first = host.box->model()->index(0, 0);
  EXPECT_EQ(first.data().toString(), "600100");
  EXPECT_EQ(first.sibling(0, 1).data().toString(), "测试0号");
  EXPECT_EQ(first.sibling(0, 2).data().toString(), "沪A");
  EXPECT_EQ(first.data(CSearchTableModel::NameRole).toString(), "测试0号");
  EXPECT_EQ(first.data(CSearchTableModel::ItemRole).value<SEARCH_ITEM>().market, 1);
  EXPECT_FALSE(first.data(Qt::ToolTipRole).isValid());
  const std::vector<Json::Value> searches = environment.Calls("IHotKeyManager::SearchKeyboardItems");
  ASSERT_FALSE(searches.empty());
  EXPECT_EQ(searches.back()["args"]["query"].asString(), "6001");
  EXPECT_EQ(searches.back()["args"]["types"].size(), 7u);

  // Up stops on the first row, Down on the last; the popup keeps the dialog active.
  host.Key(Qt::Key_Up);
  EXPECT_EQ(host.CurrentRow(), 0);
  for (int i = 0; i < 15; ++i) host.Key(Qt::Key_Down);
  EXPECT_EQ(host.CurrentRow(), 11);
  EXPECT_TRUE(host.isActiveWindow());

  const std::string png = testsupport::SavePng(popup->grab().toImage(), "qdlgforge", "search-popup");
  EXPECT_FALSE(png.empty());

  // Finds without an A share, or spaces only, hide it; the rows stay for Down.
  struct Case {
    const char* text;
    int rows;
  } hiding[] = {{"510", 12}, {"港岛", 12}, {"   ", 12}, {"nothing", 12}};
  for (const Case& c : hiding) {
    host.box->lineEdit()->setText("6001");
    ASSERT_TRUE(popup->isVisible()) << c.text;
    host.box->lineEdit()->setText(c.text);
    EXPECT_FALSE(popup->isVisible()) << c.text;
    EXPECT_EQ(host.box->model()->rowCount(), c.rows) << c.text;
  }
  host.Key(Qt::Key_Down);
  EXPECT_TRUE(popup->isVisible());

  // Beijing and Shenzhen A shares are kept too.
  host.box->lineEdit()->setText("北辰");
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(host.box->model()->rowCount(), 1);
  EXPECT_EQ(popup->height(), 26 + 2);
}

TEST(SearchEdit, EnterClickOrDoubleClickChoosesOnceClearsAndSearchesNoMore) {
  SEARCH_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CEnvironment environment;
  CHost host;
  ASSERT_TRUE(host.Shown());
  QSignalSpy selected(host.box, &CSearchEdit::itemSelected);
  struct Way {
    const char* name;
    std::function<void()> choose;
  } ways[] = {
      {"Enter on the third row",
       [&] {
         host.Key(Qt::Key_Down);
         host.Key(Qt::Key_Down);
         host.Key(Qt::Key_Return);
       }},
      {"a click on the third row",
       [&] {
         const QRect cell = host.Table()->visualRect(host.box->model()->index(2, 1));
         QTest::mouseClick(host.Table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
       }},
      {"a double click on the third row",
       [&] {
         // As the window system delivers it: press, release, double click, release.
         const QRect cell = host.Table()->visualRect(host.box->model()->index(2, 1));
         QTest::mouseClick(host.Table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
         QTest::mouseDClick(host.Table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
         QTest::mouseRelease(host.Table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
       }},
  };
  for (const Way& way : ways) {
    selected.clear();
    host.box->lineEdit()->setText("6001");
    ASSERT_TRUE(host.box->popup()->isVisible()) << way.name;
    const size_t searches = environment.Calls("IHotKeyManager::SearchKeyboardItems").size();
    way.choose();
    ASSERT_EQ(selected.count(), 1) << way.name;
    const SEARCH_ITEM item = selected.first()[0].value<SEARCH_ITEM>();
    EXPECT_EQ(item.code, "600102") << way.name;
    EXPECT_EQ(item.name, "测试2号") << way.name;
    EXPECT_EQ(item.tagText, "沪A") << way.name;
    EXPECT_EQ(item.market, 1) << way.name;
    EXPECT_TRUE(host.box->lineEdit()->text().isEmpty()) << way.name;
    EXPECT_FALSE(host.box->popup()->isVisible()) << way.name;
    EXPECT_EQ(environment.Calls("IHotKeyManager::SearchKeyboardItems").size(), searches) << way.name;
  }
  EXPECT_TRUE(host.keys.isEmpty());
}

TEST(SearchEdit, EscapeHidesKeysOfAHiddenPopupReachTheDialogAndLeavingClears) {
  SEARCH_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CEnvironment environment;
  CHost host;
  ASSERT_TRUE(host.Shown());
  EXPECT_EQ(host.box->property("HoverStatus").toString(), "true");
  host.box->lineEdit()->setText("6001");
  host.Key(Qt::Key_Escape);
  EXPECT_FALSE(host.box->popup()->isVisible());
  EXPECT_TRUE(host.keys.isEmpty());  // consumed
  host.Key(Qt::Key_Up);              // consumed, nothing happens
  EXPECT_FALSE(host.box->popup()->isVisible());
  host.Key(Qt::Key_Return);
  EXPECT_EQ(host.keys, QList<int>{Qt::Key_Return});
  EXPECT_EQ(host.box->lineEdit()->text(), "6001");

  host.box->lineEdit()->setText("600");
  ASSERT_TRUE(host.box->popup()->isVisible());
  host.other->setFocus();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !host.box->lineEdit()->hasFocus(); }));
  EXPECT_TRUE(host.box->lineEdit()->text().isEmpty());
  EXPECT_FALSE(host.box->popup()->isVisible());
  EXPECT_EQ(host.box->property("HoverStatus").toString(), "false");
  EXPECT_EQ(host.box->findChild<QPushButton*>("btnSearchIcon")->property("HoverStatus").toString(), "false");
}

// A real click under an X server with a window manager, which hands the focus to the window
// under the mouse (twm's default): the popup opens without taking the activation, and the row
// clicked is chosen once, the text cleared, the popup hidden. The test's copy runs in its
// installation on a display of its own with twm; xdotool moves the mouse and clicks.
TEST(SearchEdit, ARealClickUnderAWindowManagerChoosesTheRow) {
  if (!testsupport::InProgramCopy()) {
    for (const char* tool : {"Xvfb", "twm", "xdotool"})
      if (testsupport::FindOnPath(tool).empty()) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
    testsupport::ProgramCopyLayout layout;
    layout.files = Installation({{"config/datahub/stocks.json", SearchStocks()}});
    layout.launcher = testsupport::OnXvfb({"1280x800x24", 0, true});
    const testsupport::RunResult run =
        testsupport::RunProgramCopy({"--gtest_filter=SearchEdit.ARealClickUnderAWindowManagerChoosesTheRow"}, layout);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    return;
  }
  testsupport::CQtApplication app;
  CEnvironment environment;
  CHost host;
  ASSERT_TRUE(host.Shown());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return host.isActiveWindow(); }, std::chrono::seconds(10)));
  QSignalSpy chosen(host.box, &CSearchEdit::itemSelected);
  host.box->lineEdit()->setText("6001");
  CSearchResultDlg* popup = host.box->popup();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return popup->isVisible() && popup->windowHandle()->isExposed(); },
                                     std::chrono::seconds(10)));
  EXPECT_TRUE(host.isActiveWindow());
  QTableView* table = host.Table();
  // The row's point in the popup's own window: xdotool places it through the X server, which
  // knows where the window manager has put the popup (Qt learns that a moment later).
  const QPoint row = table->viewport()->mapTo(popup, table->visualRect(host.box->model()->index(2, 1)).center());
  QProcess click;
  click.start(QString::fromStdString(testsupport::FindOnPath("xdotool")),
              {"mousemove", "--window", QString::number(popup->winId()), QString::number(row.x()),
               QString::number(row.y()), "sleep", "0.2", "click", "1"});
  ASSERT_TRUE(testsupport::PumpUntil([&] { return click.state() == QProcess::NotRunning && chosen.count() > 0; },
                                     std::chrono::seconds(15)))
      << click.readAllStandardError().toStdString();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].value<SEARCH_ITEM>().code, "600102");
  EXPECT_TRUE(host.box->lineEdit()->text().isEmpty());
  EXPECT_FALSE(popup->isVisible());
}

}  // namespace
