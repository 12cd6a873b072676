// The recommendation tab of the add-stocks dialog: the distribution of the three candidate
// lists (pure functions), and the dialog against a report server (testbed-server over the PK
// sample data, odd answers scripted from data/addstocks/): recommended pairs and their pages,
// candidates of a chosen stock, answers that change nothing, and answers in any order.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QUrl>
#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

#include "AddStocksTestSupport.h"
#include "CPackager.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlg.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlgUi.h"
#include "qdlgforge/pkdialogs/CStockTableModel.h"
#include "qdlgforge/pkdialogs/CTagBar.h"
#include "qdlgforge/pkdialogs/CTagChip.h"
#include "qdlgforge/pkdialogs/PkRecommendDistribution.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/qt/QtTestApplication.h"

using namespace addstocks_test;

namespace {

STOCK_DEFINE Key(const char* code, unsigned char market) { return pkStockKey(market, code); }

// ---- distribution ---------------------------------------------------------------------------

// Items named "<list><n>" with codes made from the name, so lists can share stocks by name.
QList<STOCK_INFO> Items(const QStringList& codes) {
  QList<STOCK_INFO> items;
  for (const QString& code : codes) items.append(STOCK_INFO{pkStockKey(1, code), code});
  return items;
}
QStringList Names(const QList<STOCK_INFO>& items) {
  QStringList names;
  for (const STOCK_INFO& item : items) names << item.name;
  return names;
}
QStringList Numbered(const QString& prefix, int count) {
  QStringList names;
  for (int i = 1; i <= count; ++i) names << prefix + QString::number(i);
  return names;
}

TEST(RecommendDistribution, ShortGroupsAreMadeUpFromTheLongerListsAndShownItemsRotate) {
  struct Case {
    const char* what;
    QStringList marketCap, industry, hot;
    QStringList a, b, c;
  } cases[] = {
      {"7/0/0: all seven under market value", Numbered("m", 7), {}, {}, Numbered("m", 7), {}, {}},
      {"10/1/5: 5/1/3", Numbered("m", 10), {"i1"}, Numbered("h", 5), Numbered("m", 5), {"i1"}, {"h1", "h2", "h3"}},
      {"5/0/5: a tie takes from the list named first",
       Numbered("m", 5),
       {},
       Numbered("h", 5),
       Numbered("m", 5),
       {},
       {"h1", "h2", "h3", "h4"}},
      {"a stock in two lists once, where it was taken first",
       {"x", "m2", "m3"},
       {"x", "i2", "i3", "i4"},
       {"i2", "h2", "h3"},
       {"x", "m2", "m3"},
       {"i2", "i3", "i4"},
       {"h2", "h3"}},
  };
  for (const Case& c : cases) {
    QList<STOCK_INFO> marketCap = Items(c.marketCap), industry = Items(c.industry), hot = Items(c.hot);
    const PkRecommendGroups groups = distributeRecommendations(marketCap, industry, hot);
    EXPECT_EQ(Names(groups.marketCap), c.a) << c.what;
    EXPECT_EQ(Names(groups.industry), c.b) << c.what;
    EXPECT_EQ(Names(groups.hot), c.c) << c.what;
    // Each list keeps its items; the shown ones moved to its end.
    EXPECT_EQ(marketCap.size(), c.marketCap.size()) << c.what;
    EXPECT_EQ(Names(marketCap.mid(marketCap.size() - groups.marketCap.size())), c.a) << c.what;
  }

  // 7/0/0 again: the same seven in the same order.
  QList<STOCK_INFO> marketCap = Items(Numbered("m", 7)), industry, hot;
  distributeRecommendations(marketCap, industry, hot);
  EXPECT_EQ(Names(distributeRecommendations(marketCap, industry, hot).marketCap), Numbered("m", 7));
  // 10/1/5: the next run shows the next market values.
  marketCap = Items(Numbered("m", 10));
  industry = Items({"i1"});
  hot = Items(Numbered("h", 5));
  distributeRecommendations(marketCap, industry, hot);
  const PkRecommendGroups next = distributeRecommendations(marketCap, industry, hot);
  EXPECT_EQ(Names(next.marketCap), (QStringList{"m6", "m7", "m8", "m9", "m10"}));
  EXPECT_EQ(Names(next.hot), (QStringList{"h4", "h5", "h1"}));

  PkStockKeySet used;
  QList<STOCK_INFO> list = Items({"a"}), group;
  EXPECT_EQ(takeUnused(list, group, 0, used), 0);
  EXPECT_EQ(takeUnused(list, group, -2, used), 0);
  EXPECT_EQ(takeUnused(list, group, 3, used), 2);
  EXPECT_EQ(Names(group), QStringList{"a"});
}

// ---- the dialog against a report server -----------------------------------------------------

using CStocksPackager = CPackager<std::vector<_STOCK_DEFINE>*>;

std::string DataFile(const char* name) {
  return ReadBytes(SUITE_SOURCE_DIR "/qdlgforge/tests/data/addstocks/" + std::string(name));
}

// testbed-server over the sample reports, its address in the installation's datahub.ini, and
// the environment with the centre made after it.
class CServedDialog {
 public:
  CServedDialog() : m_server(SUITE_SOURCE_DIR "/testbed/data/pk") {
    started = m_server.Start();
    {
      QFile ini(QString::fromStdString(InstallFolder() + "/config/datahub/datahub.ini"));
      if (ini.open(QIODevice::WriteOnly)) ini.write(CentreSettings(m_server.Url()).c_str());
    }  // written before the centre reads it
    m_environment.emplace();
    dialog.emplace();
  }
  ~CServedDialog() {
    dialog.reset();
    m_environment.reset();
  }
  // Rules of the script: (query text, fields).
  void Script(const std::vector<std::pair<QString, QJsonObject>>& rules) {
    QJsonArray list;
    for (const auto& [query, fields] : rules) {
      QJsonObject rule = fields;
      rule["path"] = "/securities/api/data/v1/get";
      rule["query"] = query;
      list.append(rule);
    }
    ASSERT_TRUE(m_server.SetScript(QJsonDocument(QJsonObject{{"rules", list}}).toJson().toStdString()));
  }
  bool Open(std::vector<_STOCK_DEFINE>& stocks) {
    const bool opened = dialog->setDlgParam(new CStocksPackager(&stocks));
    dialog->show();
    return opened && testsupport::PumpUntil([&] { return dialog->isVisible(); });
  }
  bool Answered() {
    return testsupport::PumpUntil(
        [&] { return dialog->pendingUrls().isEmpty() && dialog->pendingPairUrls().isEmpty(); });
  }
  // The report requests the server got, as logged (decoded query texts).
  QStringList Requests(const QString& report) const {
    QStringList queries;
    for (const std::string& line : m_server.LogLines()) {
      const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
      const QString query = QUrl::fromPercentEncoding(entry.value("query").toString().toUtf8());
      if (query.contains("reportName=" + report)) queries << query;
    }
    return queries;
  }
  QStringList VisiblePairs() const {
    QStringList pairs;
    for (QWidget* row : dialog->pairRows())
      if (!row->isHidden()) {
        const QList<QLabel*> labels = row->findChildren<QLabel*>("labelStockCode");
        pairs << labels.at(0)->text() + "-" + labels.at(1)->text();
      }
    return pairs;
  }
  QStringList Rows(const QString& category = QString()) const {
    QStringList codes;
    for (const PK_CANDIDATE_ROW& row : dialog->stockModel()->rows())
      if (category.isEmpty() || row.category == category) codes << row.code;
    return codes;
  }
  QString BusLog() const { return QString::fromStdString(ReadBytes(InstallFolder() + "/Logs/BusCommon.log", false)); }

  bool started = false;
  std::optional<CAddPKStocksDlg> dialog;

 private:
  testbed::CTestbedProcess m_server;
  std::optional<CEnvironment> m_environment;
};

#define RECOMMEND_IN_INSTALLATION() TESTSUPPORT_IN_PROGRAM_COPY(Installation())

QJsonObject Body(const QByteArray& body) { return QJsonObject{{"status", 200}, {"body", QString::fromUtf8(body)}}; }

TEST(Recommendations, PairsFillTheEmptyTabPageByPageAndAPairIsTheResult) {
  RECOMMEND_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CServedDialog served;
  ASSERT_TRUE(served.started);
  CAddPKStocksDlg& dialog = *served.dialog;
  std::vector<_STOCK_DEFINE> stocks;
  ASSERT_TRUE(served.Open(stocks));
  ASSERT_TRUE(served.Answered());
  EXPECT_EQ(served.VisiblePairs(), (QStringList{"600000-600036", "600519-000858", "300750-601012", "688981-688012"}));
  EXPECT_EQ(dialog.pairPageCount(), 3);
  EXPECT_TRUE(dialog.widgets().widgetRecommendPkGroups->isVisible());
  const std::string png = testsupport::SavePng(dialog.grab().toImage(), "qdlgforge", "add-stocks-pairs");
  EXPECT_FALSE(png.empty());

  // "   换一批" walks the pages 2, 3, 1; a page with two valid rows hides rows 3 and 4.
  served.Script({{"pageNumber=2&", Body(QByteArray::fromStdString(DataFile("pairs-two-valid.json")))}});
  for (int i = 0; i < 3; ++i) {
    dialog.widgets().btnChangeBatch->click();
    ASSERT_TRUE(served.Answered());
    if (i == 0) {
      EXPECT_EQ(served.VisiblePairs(), (QStringList{"600519-000858", "830799-430139"}));
    }
  }
  QStringList pages;
  for (const QString& query : served.Requests("PRT_STOCK_PKSECUODE_PK"))
    pages << query.section("pageNumber=", 1).section('&', 0, 0);
  EXPECT_EQ(pages, (QStringList{"1", "2", "3", "1"}));
  EXPECT_EQ(served.VisiblePairs().size(), 4);

  // Choosing a pair writes its two keys and accepts.
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.pairRows().at(1)->findChild<QPushButton*>("btnSelectPK")->click();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].toInt(), QDialog::Accepted);
  EXPECT_EQ(stocks, (std::vector<_STOCK_DEFINE>{Key("600519", 1), Key("000858", 0)}));

  // Opened on exactly that pair, choosing it again changes nothing: rejected.
  ASSERT_TRUE(served.Open(stocks));
  finished.clear();
  dialog.pairRows().at(1)->findChild<QPushButton*>("btnSelectPK")->click();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].toInt(), QDialog::Rejected);
  EXPECT_EQ(stocks, (std::vector<_STOCK_DEFINE>{Key("600519", 1), Key("000858", 0)}));
}

TEST(Recommendations, AChosenStockGetsNineCandidatesAndTheSameStockAgainSendsNothing) {
  RECOMMEND_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CServedDialog served;
  ASSERT_TRUE(served.started);
  CAddPKStocksDlg& dialog = *served.dialog;
  QAbstractItemModelTester tester(dialog.stockModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<_STOCK_DEFINE> stocks = {Key("600000", 1)};
  ASSERT_TRUE(served.Open(stocks));
  ASSERT_TRUE(served.Answered());
  EXPECT_EQ(served.Rows("市值相近"), (QStringList{"000001", "002415", "300059"}));
  EXPECT_EQ(served.Rows("行业相似"), (QStringList{"600036", "601318", "600519"}));
  EXPECT_EQ(served.Rows("热门对比"), (QStringList{"000858", "601012", "000333"}));
  EXPECT_EQ(served.Rows().size(), 9);
  EXPECT_TRUE(dialog.widgets().widgetStocksList->isVisible());
  EXPECT_FALSE(dialog.widgets().widgetRecommendPkGroups->isVisible());
  EXPECT_EQ(served.Requests("RPT_STOCK_TOTAL_MARKETCAP_PK").size(), 1);
  EXPECT_TRUE(served.Requests("RPT_STOCK_TOTAL_MARKETCAP_PK").at(0).contains("filter=(SECUCODE=\"600000.SH\")"));
  const std::string png = testsupport::SavePng(dialog.grab().toImage(), "qdlgforge", "add-stocks-candidates");
  EXPECT_FALSE(png.empty());

  // The same base stock: no request, the next candidates.
  dialog.widgets().btnChangeBatch->click();
  EXPECT_TRUE(dialog.pendingUrls().isEmpty());
  EXPECT_EQ(served.Rows("市值相近"), (QStringList{"000858", "000333", "600900"}));
  EXPECT_EQ(served.Rows().size(), 9);
  EXPECT_EQ(served.Requests("PRT_STOCK_HOT_PK").size(), 1);

  // A checked candidate is the base of the next batch: its lists are asked for; a list of odd
  // rows keeps only known A shares, once each (000001's market-value list is scripted).
  served.Script(
      {{"reportName=RPT_STOCK_TOTAL_MARKETCAP_PK&columns=COLSE_SECUCODE_PK&quoteColumns=&filter=(SECUCODE=\"000001."
        "SZ\")",
        Body(QByteArray::fromStdString(DataFile("marketcap-odd-rows.json")))}});
  const int row = served.Rows().indexOf("000001");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(dialog.stockModel()->setData(dialog.stockModel()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(dialog.pendingUrls().isEmpty());
  dialog.widgets().btnChangeBatch->click();
  ASSERT_TRUE(served.Answered());
  EXPECT_EQ(served.Rows("市值相近"), (QStringList{"600519", "600036"}));
  EXPECT_EQ(served.Requests("RPT_STOCK_TOTAL_MARKETCAP_PK").size(), 2);

  // Unchecking every chosen stock on this tab brings the pairs back.
  while (!dialog.widgets().widgetTagBar->stocks().isEmpty())
    dialog.widgets().widgetTagBar->chip(0)->findChild<QToolButton*>("BtnTagChipClose")->click();
  EXPECT_TRUE(dialog.widgets().widgetRecommendPkGroups->isVisible());
  EXPECT_FALSE(dialog.widgets().widgetStocksList->isVisible());
}

TEST(Recommendations, RejectedAnswersChangeNothingAndAreLogged) {
  RECOMMEND_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CServedDialog served;
  ASSERT_TRUE(served.started);
  CAddPKStocksDlg& dialog = *served.dialog;
  std::vector<_STOCK_DEFINE> stocks;
  ASSERT_TRUE(served.Open(stocks));
  ASSERT_TRUE(served.Answered());
  const QStringList pairs = served.VisiblePairs();
  ASSERT_EQ(pairs.size(), 4);

  struct Case {
    const char* what;
    QByteArray body;
    int pageCount;  // after the answer
  } cases[] = {
      {"code 9501", R"({"code":9501,"result":{"pages":5,"data":[{"SECUCODE":"600000.SH","SECUCODE_PK":"600036.SH"}]}})",
       3},
      {"code -1", R"({"code":-1,"result":{"pages":5,"data":[{"SECUCODE":"600000.SH","SECUCODE_PK":"600036.SH"}]}})", 3},
      {"no code", R"({"result":{"pages":5,"data":[{"SECUCODE":"600000.SH","SECUCODE_PK":"600036.SH"}]}})", 3},
      {"empty data", R"({"code":0,"result":{"pages":5,"data":[]}})", 3},
      {"no result", R"({"code":0})", 3},
      {"not JSON", "<html>busy</html>", 3},
      {"an array", "[1,2]", 3},
  };
  for (const Case& c : cases) {
    served.Script({{"pageNumber=", Body(c.body)}});
    dialog.widgets().btnChangeBatch->click();
    ASSERT_TRUE(served.Answered()) << c.what;
    EXPECT_EQ(served.VisiblePairs(), pairs) << c.what;
    EXPECT_EQ(dialog.pairPageCount(), c.pageCount) << c.what;
  }
  const QString log = served.BusLog();
  EXPECT_GE(log.count("[CAddPKStocksDlg][onUrlAnswer] answer of PRT_STOCK_PKSECUODE_PK rejected"), 7)
      << log.toStdString();

  // "pages" 0 and -1 count as one page, a text leaves the count.
  struct Pages {
    const char* pages;
    int count;
  } pageCases[] = {{"\"3\"", 3}, {"0", 1}, {"4", 4}, {"\"9\"", 4}, {"-1", 1}};
  for (const Pages& p : pageCases) {
    served.Script({{"pageNumber=", Body(QByteArray(R"({"code":0,"result":{"pages":)") + p.pages +
                                        R"(,"data":[{"SECUCODE":"600000.SH","SECUCODE_PK":"600036.SH"}]}})")}});
    dialog.widgets().btnChangeBatch->click();
    ASSERT_TRUE(served.Answered()) << p.pages;
    EXPECT_EQ(dialog.pairPageCount(), p.count) << p.pages;
    EXPECT_EQ(served.VisiblePairs(), QStringList{"600000-600036"}) << p.pages;
  }

  // A list answer that fails forgets the base stock, so the next batch asks again.
  served.Script({{"reportName=PRT_STOCK_HOT_PK", Body(R"({"code":9501})")}});
  std::vector<_STOCK_DEFINE> one = {Key("600000", 1)};
  ASSERT_TRUE(served.Open(one));
  ASSERT_TRUE(served.Answered());
  EXPECT_TRUE(served.Rows("热门对比").isEmpty());
  EXPECT_EQ(served.Rows().size(), 9);  // made up from the other two lists
  served.Script({});
  dialog.widgets().btnChangeBatch->click();
  ASSERT_TRUE(served.Answered());
  EXPECT_EQ(served.Requests("PRT_STOCK_HOT_PK").size(), 2);
  EXPECT_EQ(served.Rows("热门对比").size(), 3);
}

TEST(Recommendations, CandidatesShowWhenTheSlowPairAnswerComesLast) {
  RECOMMEND_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CServedDialog served;
  ASSERT_TRUE(served.started);
  CAddPKStocksDlg& dialog = *served.dialog;
  served.Script({{"reportName=PRT_STOCK_PKSECUODE_PK", QJsonObject{{"delay_ms", 1500}}}});
  std::vector<_STOCK_DEFINE> stocks;
  ASSERT_TRUE(served.Open(stocks));
  EXPECT_EQ(dialog.pendingPairUrls().size(), 1);
  // A stock chosen while the pairs are on their way: its candidates come first.
  ASSERT_TRUE(dialog.widgets().widgetTagBar->addStock(STOCK_INFO{Key("600000", 1), "青川银行"}));
  dialog.switchTab(0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog.pendingUrls().isEmpty(); }));
  EXPECT_EQ(served.Rows().size(), 9);
  EXPECT_FALSE(dialog.pendingPairUrls().isEmpty());
  ASSERT_TRUE(served.Answered());
  EXPECT_EQ(served.Rows().size(), 9);
  EXPECT_TRUE(dialog.widgets().widgetStocksList->isVisible());
  EXPECT_FALSE(dialog.widgets().widgetRecommendPkGroups->isVisible());
}

}  // namespace

// The own-stock tab opened while the three lists are on their way keeps the user's stocks
// whatever the late answers bring; the recommendation tab shows them when it is back.
TEST(Recommendations, LateListAnswersNeverTouchTheOwnStockTab) {
  RECOMMEND_IN_INSTALLATION();
  testsupport::CQtApplication app;
  CServedDialog served;
  ASSERT_TRUE(served.started);
  CAddPKStocksDlg& dialog = *served.dialog;
  struct Case {
    const char* what;
    const char* base;  // a new base stock each time, so the lists are asked for
    QJsonObject answer;
  } cases[] = {
      {"lists answered late", "600000", QJsonObject{{"delay_ms", 800}}},
      {"lists failing late", "600036", QJsonObject{{"delay_ms", 800}, {"status", 500}, {"body", "busy"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    served.Script({{"reportName=RPT_STOCK_TOTAL_MARKETCAP_PK", c.answer},
                   {"reportName=PRT_STOCK_INDUSTRYDC_PK", c.answer},
                   {"reportName=PRT_STOCK_HOT_PK", c.answer}});
    std::vector<_STOCK_DEFINE> stocks = {Key(c.base, 1)};
    ASSERT_TRUE(served.Open(stocks));
    ASSERT_EQ(dialog.pendingUrls().size(), 3);
    dialog.widgets().btnSelfStocks->click();
    const QStringList own = served.Rows();
    ASSERT_FALSE(own.isEmpty());
    ASSERT_TRUE(served.Answered());
    EXPECT_EQ(dialog.currentTab(), 1);
    EXPECT_EQ(served.Rows(), own);
    for (const PK_CANDIDATE_ROW& row : dialog.stockModel()->rows())
      EXPECT_TRUE(row.category.isEmpty()) << row.code.toStdString();
  }
  // Back on the recommendation tab, the last base stock's lists are asked for again (they
  // failed) and shown once answered.
  served.Script({});
  dialog.widgets().btnRecommend->click();
  ASSERT_TRUE(served.Answered());
  EXPECT_EQ(served.Rows().size(), 9);
  EXPECT_EQ(served.Rows("行业相似").size(), 3);
}

// Without the data centre's address nothing is asked for: the recommendation tab says there is
// no data in place of the pairs and over the candidate table, and the log tells why, once.
TEST(Recommendations, WithoutTheDataCentresAddressTheTabSaysThereIsNoData) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{"config/datahub/datahub.ini", "[url]\n[datahub]\n[system]\n"}}));
  testsupport::CQtApplication app;
  CEnvironment environment;
  CAddPKStocksDlg dialog;
  std::vector<_STOCK_DEFINE> none;
  ASSERT_TRUE(dialog.setDlgParam(new CStocksPackager(&none)));
  dialog.show();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog.isVisible(); }));
  EXPECT_TRUE(dialog.pendingPairUrls().isEmpty());
  EXPECT_TRUE(dialog.widgets().labelNoDataPairs->isVisible());
  EXPECT_EQ(dialog.widgets().labelNoDataPairs->text(), QStringLiteral("暂无数据"));
  EXPECT_FALSE(dialog.widgets().labelNoDataList->isVisible());
  EXPECT_FALSE(testsupport::SavePng(dialog.grab().toImage(), "qdlgforge", "add-stocks-no-data-centre").empty());

  ASSERT_TRUE(dialog.widgets().widgetTagBar->addStock(STOCK_INFO{Key("600000", 1), "青川银行"}));
  dialog.switchTab(0);
  EXPECT_TRUE(dialog.pendingUrls().isEmpty());
  EXPECT_TRUE(dialog.widgets().labelNoDataList->isVisible());
  EXPECT_FALSE(dialog.widgets().labelNoDataPairs->isVisible());
  dialog.widgets().btnChangeBatch->click();
  dialog.widgets().btnSelfStocks->click();  // the own stocks come from the centre itself
  EXPECT_FALSE(dialog.widgets().labelNoDataList->isVisible());
  EXPECT_FALSE(dialog.stockModel()->rows().isEmpty());
  const QString log = QString::fromStdString(ReadBytes(InstallFolder() + "/Logs/BusCommon.log", false));
  EXPECT_EQ(log.count("datahub_domain_name is not set"), 1) << log.toStdString();
}
