// The stock PK dialog against hostile data: a testbed-server serving a quote feed that floods
// or sends garbage, report answers with numbers at the edge of a double and texts with control
// and direction characters, and the user's files in place broken or grown out of bounds. Each
// test watches the dialog's thread (a timer keeps firing), its memory, the texts it shows and
// what becomes of the user's files. Each runs in a copy of the program inside an installation
// of its own, with DataHub's centre over the testbed-server.
#include <json/writer.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "CPackager.h"
#include "PkDataTestSupport.h"
#include "PkInstalledSkin.h"
#include "elementkit/WndToBeNotified.h"
#include "qdlgforge/pkdata/PkFormulaLists.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
#include "qdlgforge/pkelements/CElementPKCompare.h"
#include "qdlgforge/pkelements/CElementStockPkFinanceTrend.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qdlgforge/pklist/StockPKModel.h"
#include "qdlgforge/tests/PkManagerState.h"
#include "testsupport/Files.h"
#include "testsupport/ProcessMemory.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/qt/UiThreadWatch.h"

namespace {

using pktest::Stock;

const STOCK_DEFINE kA = Stock("600000", 1), kB = Stock("600036", 1);

// clang-format off
const char kList[] =
    "<StockPkFormulaList><FormulaType name=\"行情\">"
    "<FormulaItem id=\"10001\" name=\"最新价\" unit=\"元\" itemReqType=\"0\" visible=\"1\"/>"
    "<FormulaItem id=\"10002\" name=\"涨跌幅\" unit=\"%\" itemReqType=\"0\" visible=\"1\"/>"
    "<FormulaItem id=\"10004\" name=\"总市值\" unit=\"元\" itemReqType=\"0\" visible=\"1\"/>"
    "<FormulaItem id=\"10031\" name=\"市盈率\" itemReqType=\"0\" visible=\"1\"/>"
    "</FormulaType><FormulaType name=\"关注\">"
    "<FormulaItem id=\"10007\" name=\"发行价\" reqType=\"ISSUE_PRICE\" unit=\"元\" itemReqType=\"1\" visible=\"1\"/>"
    "<FormulaItem id=\"10015\" name=\"人气排名\" reqType=\"POPULARITY_RANK\" itemReqType=\"1\" visible=\"1\"/>"
    "<FormulaItem id=\"10036\" name=\"PEG\" reqType=\"PEG_PK\" itemReqType=\"1\" highLightType=\"3\" visible=\"1\"/>"
    "<FormulaItem id=\"10046\" name=\"商誉规模\" reqType=\"GOODWILL_SCALE\" unit=\"元\" itemReqType=\"1\" visible=\"1\"/>"
    "<FormulaItem id=\"10062\" name=\"企业性质\" reqType=\"ORG_FORM_PK\" itemReqType=\"1\" visible=\"1\"/>"
    "</FormulaType><FormulaType name=\"财务指标\"><FormulaSubType name=\"每股指标\">"
    "<FormulaItem id=\"10070\" name=\"每股收益\" reqType=\"EPSJB\" unit=\"元\" itemReqType=\"3\" visible=\"1\"/>"
    "</FormulaSubType></FormulaType></StockPkFormulaList>";
// clang-format on

std::map<std::string, std::string> Installation(const std::map<std::string, std::string>& more = {}) {
  std::map<std::string, std::string> files = pktest::Installation(kList);
  files.merge(PkInstalledSkin());
  for (const auto& [path, bytes] : more) files[path] = bytes;
  return files;
}

// A report answered with `body` (a report API envelope) instead of the fixture, `delayMs` late.
std::string ReportRule(const char* report, const std::string& body, int delayMs = 0) {
  return std::string(R"({"path":"/securities/api/data/v1/get","query":"reportName=)") + report +
         R"(","status":200,"delay_ms":)" + std::to_string(delayMs) + R"(,"body":)" +
         Json::valueToQuotedString(body.c_str()) + "}";
}

std::string Envelope(const std::string& rows) {
  return R"({"code":0,"success":true,"message":"ok","result":{"pages":1,"count":1,"data":[)" + rows + "]}}";
}

// The dialog's thread and memory while a test runs: the kit's watch counts the 20 ms turns of
// its loop and the longest time it stood still.
class CWatch {
 public:
  CWatch() : m_peak(testsupport::PeakResidentBytes()) {}
  // Pumps for `seconds`; true when the loop never stood still for half a second meanwhile. Its
  // waits for a CPU are left out: a loaded machine gives it fewer turns, never a longer gap.
  bool KeepsAnswering(int seconds) {
    testsupport::CUiThreadWatch window;
    testsupport::PumpFor(std::chrono::seconds(seconds));
    return window.CloseGap() && window.Longest() < std::chrono::milliseconds(500);
  }
  long long PeakGrowth() const { return testsupport::PeakResidentBytes() - m_peak; }
  qint64 LongestStillMs() const { return m_thread.Longest().count(); }

 private:
  testsupport::CUiThreadWatch m_thread;
  long long m_peak;
};

// The PK dialog with a data manager of its own, shown with the stocks given.
class CShownDialog {
 public:
  explicit CShownDialog(const QVector<STOCK_DEFINE>& stocks) {
    dialog.setGeometry(0, 0, 1000, 600);
    dialog.show();
    dialog.ui.widgetPkList->setStocks(stocks, true);
  }
  StockPKModel* model() const { return dialog.ui.widgetPkList->model(); }
  // The text of item `id` in the column of the `position`-th stock; "?" when there is no row.
  QString cell(int id, int position) const {
    for (int row = 1; row < model()->rowCount(); ++row)
      if (model()->formulaIdAt(row) == id) return model()->data(model()->index(row, position + 2)).toString();
    return QStringLiteral("?");
  }
  bool waitFor(int id, int position, const QString& text) {
    return testsupport::PumpUntil([&] { return cell(id, position) == text; });
  }
  // The history page once it shows; null when the dialog has none.
  const QTableView* showHistory() {
    dialog.setCurrentPage(1);
    const auto* history = dialog.findChild<QTableView*>("tableViewPKHistory");
    if (history && !testsupport::PumpUntil([&] { return history->isVisible(); })) return nullptr;
    return history;
  }
  // The user saves the comparison on the table's page and comes back to the history.
  void saveFromTheTable() {
    dialog.setCurrentPage(0);
    dialog.ui.btnSaveRecord->click();
    dialog.setCurrentPage(1);
  }
  // Every text the table shows.
  QStringList allTexts() const {
    QStringList texts;
    for (int row = 0; row < model()->rowCount(); ++row)
      for (int column = 0; column < model()->columnCount(); ++column)
        texts << model()->data(model()->index(row, column)).toString();
    return texts;
  }

  CStockPKDataManager manager;
  CStocksPKDlg dialog{manager};
};

// The history of a dialog whose records file must not be read: it shows no record, with the
// dialog answering and its memory bounded meanwhile. Null when the history does not show.
const QTableView* ShowTheHistoryOfARecordsFileLeftUnread(CShownDialog& shown, CWatch& watch) {
  const QTableView* history = shown.showHistory();
  if (!history) return nullptr;
  EXPECT_EQ(history->model()->rowCount(), 0);
  EXPECT_TRUE(watch.KeepsAnswering(1));
  EXPECT_LT(watch.PeakGrowth(), (64LL << 20) + testsupport::kSanitizerSlackBytes);
  return history;
}

// No text a person could take for a number that is not one.
void ExpectNoGarbage(const QStringList& texts) {
  static const QRegularExpression garbage(QStringLiteral("inf|nan|-0\\.0+(?![0-9]*[1-9])|[0-9]{20}"),
                                          QRegularExpression::CaseInsensitiveOption);
  for (const QString& text : texts) EXPECT_FALSE(garbage.match(text).hasMatch()) << text.toStdString();
}

TEST(PkHostileData, AFloodOfTicksLeavesTheDialogAnsweringWithTheLatestPrice) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  pktest::CPkCentre centre;  // pushes at once: push_interval_ms=0
  std::string flood;
  for (int i = 0; i < 40; ++i)
    for (const char* code : {"600000", "600036"})
      flood += std::string(R"({"code":")") + code + R"(","market":1,"latest":)" + std::to_string(20 + i % 10) +
               R"(.5,"prev_close":20,"pe":7.5,"pb":0.5})" + "\n";
  ASSERT_TRUE(centre.Server().SetScript(R"({"rules":[{"path":"/quotes/stream","endless":true,"body":)" +
                                        Json::valueToQuotedString(flood.c_str()) + "}]}"));
  CWatch watch;
  CShownDialog shown({kA, kB});
  ASSERT_TRUE(testsupport::PumpUntil([&] { return shown.cell(10001, 1).endsWith(".50"); }));

  EXPECT_TRUE(watch.KeepsAnswering(3));
  EXPECT_LT(watch.PeakGrowth(),
            (256LL << 20) + testsupport::kSanitizerSlackBytes);  // unbounded: gigabytes within seconds
  for (int position : {0, 1}) {
    const double price = shown.cell(10001, position).toDouble();
    EXPECT_TRUE(price >= 20.5 && price <= 29.5) << price;
  }
  EXPECT_EQ(shown.cell(10031, 0), "7.50");
  ExpectNoGarbage(shown.allTexts());
}

TEST(PkHostileData, AGarbageFeedIsSummedUpInTheLogWhileTheDialogAnswers) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  pktest::CPkCentre centre;
  std::string garbage;
  for (int i = 0; i < 50; ++i) garbage += "\x01{\"code\":\"600000\",\"market\":1,\"latest\": oops\n";
  ASSERT_TRUE(centre.Server().SetScript(R"({"rules":[{"path":"/quotes/stream","endless":true,"body":)" +
                                        Json::valueToQuotedString(garbage.c_str()) + "}]}"));
  CWatch watch;
  CShownDialog shown({kA});
  EXPECT_TRUE(watch.KeepsAnswering(3));
  EXPECT_LT(watch.PeakGrowth(),
            (256LL << 20) + testsupport::kSanitizerSlackBytes);  // unbounded: gigabytes within seconds
  // Thousands of lines were refused; the log holds a few lines about them.
  const std::string log = testsupport::ReadFile(moduleDirectory().toStdString() + "/Logs/Runtime.log");
  EXPECT_NE(log.find("lines in a row that do not read and is closed"), std::string::npos);
  EXPECT_LT(log.size(), 16u * 1024) << log.substr(0, 2000);
  ExpectNoGarbage(shown.allTexts());
}

TEST(PkHostileData, NumbersAtTheEdgeOfADoubleShowAsMissingAndStayOutOfTheCharts) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  pktest::CPkCentre centre;
  const std::string normal = Envelope(
      R"({"SECUCODE":"600000.SH","ISSUE_PRICE":-0.001,"POPULARITY_RANK":1e19,"PEG_PK":1.7976931348623157e308,)"
      R"("GOODWILL_SCALE":1e300,"ORG_FORM_PK":"民营企业"},)"
      R"({"SECUCODE":"600036.SH","ISSUE_PRICE":1e-320,"POPULARITY_RANK":3,"PEG_PK":1.2,"ORG_FORM_PK":"央企"})");
  const std::string finance = Envelope(R"({"SECUCODE":"600000.SH","REPORT_DATE_NAME":"2025三季报","EPSJB":-1e300},)"
                                       R"({"SECUCODE":"600036.SH","REPORT_DATE_NAME":"2025三季报","EPSJB":-0.00001})");
  const std::string trend = Envelope(
      R"({"SECUCODE":"600000.SH","INTERVAL_TYPE":"01","GROUPLIST":[)"
      R"({"TRADE_DATE":"2025-11-12 00:00:00","CLOSE_PRICE":11.5,"PE_TTM":6.1,"PB_MRQ":0.4,"REGION_CHANGE":"0.00"},)"
      R"({"TRADE_DATE":"2025-11-13 00:00:00","CLOSE_PRICE":1.7e308,"PE_TTM":-1e300,"PB_MRQ":0.4,"REGION_CHANGE":"1e999"},)"
      R"({"TRADE_DATE":"2025-11-14 00:00:00","CLOSE_PRICE":11.86,"PE_TTM":6.9,"PB_MRQ":0.44,"REGION_CHANGE":"3.13"}]})");
  ASSERT_TRUE(centre.Server().SetScript("{\"rules\":[" + ReportRule("RPT_CUSTOM_PC_STOCKPK", normal) + "," +
                                        ReportRule("RPT_F10_FINANCE_MAINFINADATA", finance) + "," +
                                        ReportRule("RPT_CUSTOM_F10_DIVIDEND_EFFECT_CLOSE", trend) + "]}"));
  CWatch watch;
  CShownDialog shown({kA, kB});
  ASSERT_TRUE(shown.waitFor(10036, 1, "1.20"));
  ASSERT_TRUE(shown.waitFor(10070, 1, "0.0000"));
  EXPECT_EQ(shown.cell(10036, 0), "--");
  EXPECT_EQ(shown.cell(10015, 0), "--");
  EXPECT_EQ(shown.cell(10007, 0), "0.00");  // -0.001, no "-0.00"
  EXPECT_EQ(shown.cell(10007, 1), "0.00");
  EXPECT_EQ(shown.cell(10070, 0), "--");
  EXPECT_EQ(shown.cell(10046, 0), "--");

  // The centre takes a plausible tick and refuses those with a negative price or a PE beyond
  // anything; what follows from a plausible one is plausible.
  ASSERT_TRUE(centre.Control().InjectQuote(R"({"code":"600000","market":1,"latest":11.86,"prev_close":11.62})"));
  ASSERT_TRUE(shown.waitFor(10001, 0, "11.86"));
  EXPECT_FALSE(centre.Control().InjectQuote(R"({"code":"600000","market":1,"latest":-11.86})"));
  EXPECT_FALSE(centre.Control().InjectQuote(R"({"code":"600000","market":1,"latest":11.9,"pe":1e308})"));
  testsupport::PumpFor(std::chrono::seconds(1));
  EXPECT_EQ(shown.cell(10001, 0), "11.86");
  EXPECT_EQ(shown.cell(10002, 0), "2.07%");

  // The comparison chart leaves the missing PEG out; the trend chart its unreadable day.
  shown.manager.emitCurrentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(10036));
  const QList<PKCompareValue>& values = shown.dialog.ui.widgetPkCompare->values();
  ASSERT_EQ(values.size(), 1);
  EXPECT_EQ(values[0].stock, kB);
  const CElementStockPkFinanceTrend* trendChart = shown.dialog.ui.widgetStockPkFinanceTrend;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return trendChart->dates().count(20251114) == 1; }));
  EXPECT_EQ(trendChart->dates(), (std::set<int>{20251112, 20251114}));
  EXPECT_LT(trendChart->maxValue(), 12.0);
  EXPECT_GT(trendChart->minValue(), 11.0);

  EXPECT_TRUE(watch.KeepsAnswering(1));
  ExpectNoGarbage(shown.allTexts());
}

TEST(PkHostileData, ControlAndDirectionCharactersNeverReachTheCellsOrTheHeading) {
  const std::string stocks = R"({"stocks":[
      {"code":"600000","market":1,"name":"青川\u202e银行\n\u0007","kind":"a_share"},
      {"code":"600036","market":1,"name":"\u2066招\u202a商\u0085银行\u2069","kind":"a_share"}]})";
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{"config/datahub/stocks.json", stocks}}));
  pktest::CPkCentre centre;
  const std::string normal =
      Envelope(R"({"SECUCODE":"600000.SH","ORG_FORM_PK":"民营\u202e企业\r\n\u0000x","PEG_PK":1},)"
               R"({"SECUCODE":"600036.SH","ORG_FORM_PK":")" +
               std::string(200, 'A') + R"(","PEG_PK":2})");
  ASSERT_TRUE(centre.Server().SetScript("{\"rules\":[" + ReportRule("RPT_CUSTOM_PC_STOCKPK", normal) + "]}"));
  CShownDialog shown({kA, kB});
  ASSERT_TRUE(shown.waitFor(10036, 1, "2.00"));
  EXPECT_EQ(shown.cell(10062, 0), QStringLiteral("民营企业x"));
  EXPECT_EQ(shown.cell(10062, 1), QString(64, 'A'));
  const QAbstractItemModel* model = shown.model();
  EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("600000\n青川银行"));
  EXPECT_EQ(model->data(model->index(0, 3)).toString(), QStringLiteral("600036\n招商银行"));
  static const QRegularExpression hidden(
      QStringLiteral("[\\x{0000}-\\x{0009}\\x{000B}-\\x{001F}\\x{007F}-\\x{009F}"
                     "\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
  for (const QString& text : shown.allTexts()) EXPECT_FALSE(hidden.match(text).hasMatch()) << text.toStdString();
}

// 73 MB of saved comparisons held the dialog for seconds and took a gigabyte; a file over the
// store's bound is kept aside unread, the history shows nothing, and saving starts anew.
TEST(PkHostileData, ASavedRecordsFileOverItsBoundIsKeptAsideUnreadAndSavingGoesOn) {
  std::string huge = "{\"records\": [";
  for (int i = 0; i < 100000; ++i)
    huge += std::string(i ? "," : "") + "{\"uuid\": \"u" + std::to_string(i) +
            "\", \"time\": \"2025-11-14 15:30:00\", \"stocks\": [{\"code\": \"600000\", \"market\": 1}]}";
  huge += "]}";
  const std::string records = "config/user/guest/StockPkRecords.json";
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{records, huge}}));
  pktest::CPkCentre centre;
  CWatch watch;
  CShownDialog shown({kA});
  const QTableView* history = ShowTheHistoryOfARecordsFileLeftUnread(shown, watch);
  ASSERT_TRUE(history);

  const QDir user(moduleDirectory() + "/config/user/guest");
  const QStringList aside = user.entryList({"StockPkRecords.json.corrupt-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(testsupport::ReadFile(user.filePath(aside[0]).toStdString()), huge);

  shown.saveFromTheTable();
  EXPECT_EQ(history->model()->rowCount(), 1);
}

// A broken item file would hide every item; the defaults stand, its bytes are kept, and the
// save at exit leaves it for the user's own next choice.
TEST(PkHostileData, AnUnreadableItemFileLeavesTheDefaultItemsAndSurvives) {
  const std::string broken = "<?xml version=\"1.0\"?>\n<Root>\n  <FormulaItem id=\"10046\" visible=\"1\"/>\n  <Formu";
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{"config/user/guest/StockPkFormulaListUserSaved.xml", broken}}));
  pktest::CPkCentre centre;
  CShownDialog shown({kA});
  QVector<int> rows;
  for (int row = 1; row < shown.model()->rowCount(); ++row)
    if (shown.model()->formulaIdAt(row)) rows << shown.model()->formulaIdAt(row);
  EXPECT_EQ(rows, (QVector<int>{10001, 10002, 10004, 10031, 10007, 10015, 10036, 10046, 10062, 10070}));

  shown.dialog.close();
  CWndToBeNotifiedInterfaceMgr::GetInstance()->NotifyAll(NEED_TO_BE_NOTIFIED_APP_QUIT);
  const QString userFile = pkUserFormulaListPath("guest");
  EXPECT_FALSE(QFile::exists(userFile));
  const QStringList aside =
      QDir(QFileInfo(userFile).path()).entryList({"StockPkFormulaListUserSaved.xml.corrupt-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(testsupport::ReadFile(QFileInfo(userFile).path().toStdString() + "/" + aside[0].toStdString()), broken);
}

// A FIFO in place of the user's item file held the data manager's construction, and with it the
// dialog's thread, for good; it is moved aside unread (still a FIFO) and the defaults stand.
TEST(PkHostileData, AnItemFileThatIsAFifoIsMovedAsideAndTheDefaultItemsStand) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  const QString userFile = pkUserFormulaListPath("guest");
  const QByteArray native = QFile::encodeName(userFile);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile).path()));
  ASSERT_EQ(mkfifo(native.constData(), 0600), 0);
  // Should the read wait on the FIFO, a writer that comes and goes after 10 s ends the wait. Its
  // open succeeds only when a reader waits there: that, not the time taken, tells the fault
  // from a slow machine.
  std::atomic<bool> made{false};
  bool readerWaited = false;
  std::thread writer([&] {
    for (int i = 0; i < 200 && !made; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int fd = made ? -1 : open(native.constData(), O_WRONLY | O_NONBLOCK);
    readerWaited = fd >= 0;
    if (fd >= 0) close(fd);
  });
  pktest::CPkCentre centre;
  CShownDialog shown({kA});
  made = true;
  writer.join();
  EXPECT_FALSE(readerWaited) << "the dialog's thread waited on the FIFO";
  QVector<int> rows;
  for (int row = 1; row < shown.model()->rowCount(); ++row)
    if (shown.model()->formulaIdAt(row)) rows << shown.model()->formulaIdAt(row);
  EXPECT_EQ(rows, (QVector<int>{10001, 10002, 10004, 10031, 10007, 10015, 10036, 10046, 10062, 10070}));
  EXPECT_FALSE(QFileInfo::exists(userFile));
  const QStringList aside =
      QDir(QFileInfo(userFile).path()).entryList({"StockPkFormulaListUserSaved.xml.corrupt-*"}, QDir::System);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(std::filesystem::is_fifo(QFile::encodeName(QFileInfo(userFile).path() + "/" + aside[0]).toStdString()));
}

// A save near the store's 2 MiB bound: written compact there is room for one more record, and
// the history shows it; where there is none the save is refused with the history's failure
// tip and no toast, and the file and the history stay as they were. (Written indented, the
// first save took the file past the bound and the next showing of the history moved it aside.)
TEST(PkHostileData, ASaveNearTheRecordsBoundIsKeptOrRefusedButNeverLosesTheHistory) {
  // 99 records with texts, `under` bytes below the bound.
  auto nearTheBound = [](long long under) {
    std::string json = "{\"records\":[";
    for (int i = 0; i < 99; ++i)
      json += std::string(i ? "," : "") + R"({"stocks":[{"code":"600000","market":1}],"text":")" +
              std::string(20000, 'x') + R"(","time":"2025-11-14 15:30:00","uuid":"u)" + std::to_string(i) + "\"}";
    json += "]}";
    const long long room = (2LL << 20) - under - static_cast<long long>(json.size());
    json.replace(json.find(std::string(20000, 'x')), 20000, std::string(20000 + room, 'x'));
    return json;
  };
  const std::string records = "config/user/guest/StockPkRecords.json";
  const std::string full = nearTheBound(16);
  TESTSUPPORT_IN_PROGRAM_COPY(Installation({{records, nearTheBound(4096)}, {"full.json", full}}));
  const QString folder = moduleDirectory();
  testsupport::CScopedEnv answers("PLATFORM_MESSAGEBOX_SCRIPT", (folder + "/answers").toStdString());
  testsupport::CScopedEnv boxes("PLATFORM_MESSAGEBOX_TRANSCRIPT", (folder + "/boxes.jsonl").toStdString());
  ASSERT_TRUE(testsupport::WriteFile((folder + "/answers").toStdString(), "IDOK\n"));
  pktest::CPkCentre centre;
  CShownDialog shown({kA, kB});
  const QTableView* history = shown.dialog.findChild<QTableView*>("tableViewPKHistory");
  ASSERT_TRUE(history);
  auto toastText = [&] {
    const QLabel* toast = shown.dialog.m_shortTimeTip;
    return toast && toast->isVisible() ? toast->text() : QString();
  };

  shown.dialog.m_clock = [] { return int64_t{100000}; };
  shown.dialog.ui.btnSaveRecord->click();
  EXPECT_EQ(toastText(), QStringLiteral("保存成功！"));
  shown.dialog.setCurrentPage(1);
  EXPECT_EQ(history->model()->rowCount(), 100);
  const std::string path = folder.toStdString() + "/" + records;
  EXPECT_LE(testsupport::ReadFile(path).size(), size_t{2} << 20);

  // No room: the history's tip, no toast, nothing changed.
  std::filesystem::rename(folder.toStdString() + "/full.json", path);
  shown.dialog.setCurrentPage(0);
  shown.dialog.hideShortTimeTip();
  shown.dialog.m_currentRecordUuid.clear();
  shown.dialog.m_clock = [] { return int64_t{200000}; };  // past the guard against double clicks
  shown.dialog.ui.btnSaveRecord->click();
  EXPECT_EQ(toastText(), QString());
  const std::string shownBoxes = testsupport::ReadFile((folder + "/boxes.jsonl").toStdString());
  EXPECT_NE(shownBoxes.find("当前PK历史已达上限，请删除一些后再保存。"), std::string::npos) << shownBoxes;
  EXPECT_TRUE(testsupport::ReadFile(path) == full);  // (2 MiB: not printed)
  shown.dialog.setCurrentPage(1);
  EXPECT_EQ(history->model()->rowCount(), 99);
}

// StockPkRecords.json as a link to /dev/zero held the dialog's thread and took gigabytes as the
// history showed; it is moved aside unread, /dev/zero untouched, and saving goes on.
TEST(PkHostileData, ARecordsFileLinkedToADeviceIsMovedAsideUnreadAndSavingGoesOn) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  const std::string user = moduleDirectory().toStdString() + "/config/user/guest";
  std::filesystem::create_directories(user);
  std::filesystem::create_symlink("/dev/zero", user + "/StockPkRecords.json");
  pktest::CPkCentre centre;
  CWatch watch;
  CShownDialog shown({kA});
  const QTableView* history = ShowTheHistoryOfARecordsFileLeftUnread(shown, watch);
  ASSERT_TRUE(history);

  const QStringList aside =
      QDir(QString::fromStdString(user)).entryList({"StockPkRecords.json.corrupt-*"}, QDir::System);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(std::filesystem::read_symlink(user + "/" + aside[0].toStdString()), "/dev/zero");

  shown.saveFromTheTable();
  EXPECT_EQ(history->model()->rowCount(), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(user + "/StockPkRecords.json")));
}

// 300,000 rows of stocks nobody asked for (7.5 MB, under the centre's 8 MB limit) around the five
// asked for: the rows of the others are passed over unread, so the dialog's thread never stands
// still for long, memory stays low, and the five stocks' values are shown.
TEST(PkHostileData, AHugeAnswerOfStocksNobodyAskedForLeavesTheDialogAnsweringWithTheFiveShown) {
  TESTSUPPORT_IN_PROGRAM_COPY(Installation());
  pktest::CPkCentre centre;
  const QVector<STOCK_DEFINE> five = {kA, kB, Stock("601318", 1), Stock("000001", 0), Stock("000858", 0)};
  const char* const codes[] = {"600000.SH", "600036.SH", "601318.SH", "000001.SZ", "000858.SZ"};
  std::string rows;
  for (int i = 0; i < 300000; ++i) {
    char row[40];
    std::snprintf(row, sizeof row, "%s{\"SECUCODE\":\"%06d.SZ\"}", i ? "," : "", 700000 + i);
    rows += row;
    if (i == 50)  // the five among the first rows
      for (int n = 0; n < 5; ++n)
        rows += std::string(R"(,{"SECUCODE":")") + codes[n] + R"(","PEG_PK":1.)" + std::to_string(n + 1) + "}";
  }
  const std::string body = Envelope(rows);
  ASSERT_GT(body.size(), 7u << 20);
  ASSERT_LT(body.size(), 8u << 20);
  // Late enough that the dialog has shown itself before the answer comes.
  ASSERT_TRUE(centre.Server().SetScript("{\"rules\":[" + ReportRule("RPT_CUSTOM_PC_STOCKPK", body, 2000) + "]}"));

  CShownDialog shown(five);
  testsupport::PumpFor(std::chrono::milliseconds(1000));
  ASSERT_EQ(shown.cell(10036, 0), "--");
  CWatch watch;
  for (int n = 0; n < 5; ++n) ASSERT_TRUE(shown.waitFor(10036, n, QStringLiteral("1.%1").arg(n + 1) + "0")) << n;
  EXPECT_TRUE(watch.KeepsAnswering(1));
  // 0.05-0.15 s on a loaded machine (0.3 s with the address sanitizer), where reading every row
  // held it for seconds.
  EXPECT_LT(watch.LongestStillMs(), 500);
  EXPECT_LT(watch.PeakGrowth(), (64LL << 20) + testsupport::kSanitizerSlackBytes);  // was 200 MB and more
  CPkManagerState state(shown.manager);
  EXPECT_EQ(state.m_normalDataCache.size(), 5u);
  EXPECT_NE(pktest::BusLog().indexOf("rows of stocks not asked for: 300000"), -1);
}

}  // namespace
