// One keystroke sequence typed into the stock search box over 5,000 generated securities (A
// shares of three markets, funds, Hong Kong stocks): the time from each keystroke to the shown
// popup (the hot-key manager's search, the A-share filter, the model and the popup), against
// QSortFilterProxyModel::setFilterFixedString over a model of the same rows (code, name, tag)
// for the same texts. Prints both totals in microseconds (medians of the rounds) and their
// ratio (box / proxy).
//
//   pk_search_keystroke [rounds]     (default 9)
//
// The hot-key manager reads the installation's config/datahub/stocks.json beside the program,
// so the program copies itself into a temporary installation with the generated file and runs
// the rounds there.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchArgs.h"
#include "EnvKit.h"
#include "datahub/DataHubControl.h"
#include "qdlgforge/search/CSearchEdit.h"
#include "qdlgforge/search/CSearchResultDlg.h"

namespace {

// One generated security: kind is written to the stock file for the hot-key manager, while tag
// fills the proxy model's third column in its place.
struct CSecurity {
  QString code, name, kind, tag;
  int market;
};

// Builds 5,000 rows in a fixed order (1500 + 1000 + 500 + 1500 + 500), and both the file and the
// proxy model are filled from it so both sides search the same rows. Shenzhen codes are padded to
// six digits (i = 0 gives "000001"), Hong Kong codes to five (i = 0 gives "00000").
std::vector<CSecurity> Generated() {
  std::vector<CSecurity> all;
  for (int i = 0; i < 1500; ++i)
    all.push_back({QString::number(600000 + i), QString("沪股%1").arg(i), "a_share", "沪A", 1});
  for (int i = 0; i < 1000; ++i)
    all.push_back({QString("%1").arg(1 + i, 6, 10, QChar('0')), QString("深股%1").arg(i), "a_share", "深A", 0});
  for (int i = 0; i < 500; ++i)
    all.push_back({QString::number(830000 + i), QString("京股%1").arg(i), "bj_a_share", "京A", 0});
  for (int i = 0; i < 1500; ++i)
    all.push_back({QString::number(510000 + i), QString("基金%1").arg(i), "fund", "基金", 1});
  for (int i = 0; i < 500; ++i)
    all.push_back({QString("%1").arg(i, 5, 10, QChar('0')), QString("港股%1").arg(i), "hk", "港股", 5});
  return all;
}

// One object per line, with a comma after every one but the last (i + 1 < size). The tag is not
// written.
QByteArray StocksJson(const std::vector<CSecurity>& all) {
  QByteArray json = "{\"stocks\": [\n";
  for (size_t i = 0; i < all.size(); ++i)
    json += QString("{\"code\": \"%1\", \"market\": %2, \"name\": \"%3\", \"kind\": \"%4\"}%5\n")
                .arg(all[i].code)
                .arg(all[i].market)
                .arg(all[i].name, all[i].kind, i + 1 < all.size() ? "," : "")
                .toUtf8();
  return json + "]}\n";
}

// The keystrokes: each text is what the box holds after one key.
const QStringList kTyped = {"6",     "60", "600",  "6001",  "60012",  "0", "00", "000", "0001",
                            "00012", "沪", "沪股", "沪股1", "沪股12", "5", "51", "510"};

// An even count averages the two middle values: {3, 5, 7, 9} gives 6.
double Median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Runs in the copy, where argv[1] is "--rounds", so the count comes from argv[2]. A non-number
// reads as 0 and is raised to 1; with no count the default is 9.
int Rounds(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv();
  // The centre is created over the copy's own folder, so the hot-key manager reads the generated
  // config/datahub/stocks.json laid out beside it.
  CComPtr<CDataMgr> centre =
      CDataHubControl::CreateDataMgr(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdWString());
  CGlobalEnv::SetMember(env->m_pDataMgr, centre);

  CSearchEdit box;
  box.setFixedSize(190, 30);
  box.setSearchTypes({11, 12, 13, 14, 15, 19, 73});
  box.show();
  box.lineEdit()->setText("warm");  // the first search reads the file
  box.lineEdit()->clear();

  QStandardItemModel rows;
  for (const CSecurity& security : Generated())
    rows.appendRow(
        {new QStandardItem(security.code), new QStandardItem(security.name), new QStandardItem(security.tag)});
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&rows);
  // Column -1 makes the filter match any of code, name or tag.
  proxy.setFilterKeyColumn(-1);
  QTableView view;
  view.setModel(&proxy);

  std::vector<qint64> boxTimes, proxyTimes;
  int shown = 0;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer timer;
    qint64 total = 0;
    for (const QString& text : kTyped) {
      // The text up to the last character is set with signals blocked, so that setting it starts
      // no search; only the insert of the final character is timed. For "60012" the box is set to
      // "6001" and then "2" is inserted.
      box.lineEdit()->blockSignals(true);
      box.lineEdit()->setText(text.left(text.size() - 1));
      box.lineEdit()->blockSignals(false);
      timer.start();
      box.lineEdit()->insert(text.right(1));  // one keystroke
      total += timer.nsecsElapsed();
      // Counts the keystrokes after which the popup is visible, summed over all rounds, so it is
      // at most rounds × 17.
      shown += box.popup()->isVisible();
    }
    // Nanoseconds summed over the 17 keystrokes, stored as microseconds per round.
    boxTimes.push_back(total / 1000);
    total = 0;
    for (const QString& text : kTyped) {
      timer.start();
      proxy.setFilterFixedString(text);
      total += timer.nsecsElapsed();
      // Only schedules a repaint, and it lies outside the timed span.
      view.viewport()->update();
    }
    proxyTimes.push_back(total / 1000);
  }
  // The centre is detached from the environment before both are released and the environment is
  // uninitialised.
  CGlobalEnv::SetMember(env->m_pDataMgr, nullptr);
  centre.Release();
  env.Release();
  CGlobalEnv::UninitGlobalEnv();
  const double boxMedian = Median(boxTimes), proxyMedian = Median(proxyTimes);
  std::printf("keystrokes per round: %lld, rounds: %d, popups shown: %d\n", static_cast<long long>(kTyped.size()),
              rounds, shown);
  std::printf("search box (hot-key search + popup): %.0f us per round, %.1f us per keystroke\n", boxMedian,
              boxMedian / kTyped.size());
  std::printf("QSortFilterProxyModel::setFilterFixedString: %.0f us per round, %.1f us per keystroke\n", proxyMedian,
              proxyMedian / kTyped.size());
  // Prints 0 rather than dividing when the proxy median is 0.
  std::printf("ratio (box / proxy): %.2f\n", proxyMedian > 0 ? boxMedian / proxyMedian : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The copy started below passes "--rounds" first and goes straight to the measurement; any other
  // first argument takes the parent's path.
  if (argc > 1 && QByteArray(argv[1]) == "--rounds") return Rounds(argc, argv);
  const CBenchArgs args(
      argc, argv, "[rounds]",
      "One keystroke sequence typed into the stock search box over 5,000 generated securities (the\n"
      "hot-key manager's search and the popup) against QSortFilterProxyModel::setFilterFixedString on\n"
      "the same rows (default 9 rounds): both totals in microseconds and their ratio (box / proxy).\n"
      "Runs in a temporary installation with the generated stock file.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int rounds = 9;
  if (!args.Known() || !args.Number(0, "number of rounds", 1, 100000, rounds)) return CBenchArgs::kBadArguments;
  QCoreApplication app(argc, argv);
  // The temporary installation is removed when temp leaves scope, after the child has ended.
  QTemporaryDir temp;
  const QString install = temp.path() + "/app";
  QDir().mkpath(install + "/config/datahub");
  QFile stocks(install + "/config/datahub/stocks.json");
  if (!stocks.open(QIODevice::WriteOnly) || stocks.write(StocksJson(Generated())) < 0) return 1;
  stocks.close();
  const QString program = install + "/pk_search_keystroke";
  const QByteArray self = QCoreApplication::applicationFilePath().toUtf8();
  // Tries a hard link first and falls back to a copy only if the link fails.
  if (::link(self.constData(), program.toUtf8().constData()) != 0 && !QFile::copy(self, program)) return 1;
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Uses the offscreen platform unless the caller chose one, so the box, popup and view can be
  // shown without a display.
  if (!environment.contains("QT_QPA_PLATFORM")) environment.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(program, {"--rounds", QString::number(rounds)});
  // Waits up to 600 s. A timeout or crash returns 1; otherwise the child's exit code is passed on.
  if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit) return 1;
  return child.exitCode();
}
