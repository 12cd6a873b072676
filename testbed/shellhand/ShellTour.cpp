// The demo's tour of the quotes shell (loaded into it by ShellTourLoader.cpp): once the main
// frame shows, it does what a new user would, with the pointer on the bars: logs on, presses
// "首页" and waits for the page's title, presses "股票PK" and waits for the first stock's values,
// brings the comparison to five stocks as the add-stocks dialog would, pictures the whole frame
// with both, and presses the caption bar's close button. Each step is a JSON line in
// $SHELL_TOUR_OUTPUT/tour.jsonl ({"step":..,"ok":..}); the picture is $SHELL_TOUR_OUTPUT/shell.png.
// SHELL_TOUR_STOCKS names the five stocks (default 600000.SH,300750.SZ,830799.BJ,000001.SZ,
// 688981.SH). A step that does not come within a minute is noted "ok":false and the tour goes
// on to the picture and the close, so the demo always ends.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QTimer>
#include <QVector>

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "EnvKit.h"
#include "StockDefine.h"
#include "platform/mfc.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "testbed/shellhand/ShellHand.h"

namespace {

constexpr int kStepSeconds = 60;
constexpr int kSettleMs = 1000;  // a page or table painted after its data came

QString OutputFolder() { return qEnvironmentVariable("SHELL_TOUR_OUTPUT"); }

QElapsedTimer s_sinceStart;

// A step's line, with the milliseconds since the tour began.
void Note(QJsonObject line) {
  line["ms"] = static_cast<double>(s_sinceStart.elapsed());
  QFile file(OutputFolder() + "/tour.jsonl");
  if (file.open(QIODevice::Append)) file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
}

bool ParseStock(const QString& text, STOCK_DEFINE& stock) {
  const QStringList parts = text.trimmed().split('.');
  if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 15) return false;
  const QString market = parts[1].toUpper();
  if (market == "SH") stock.market = 1;
  else if (market == "SZ" || market == "BJ") stock.market = 0;
  else return false;
  std::memset(stock.code, 0, sizeof(stock.code));
  const QByteArray code = parts[0].toLatin1();
  std::memcpy(stock.code, code.constData(), static_cast<size_t>(code.size()));
  return true;
}

// The cells of the table's item row `item` for the first `stocks` stocks are all filled.
bool Filled(const QJsonArray& table, const QString& item, int stocks) {
  for (const QJsonValue& row : table) {
    const QJsonArray cells = row.toArray();
    if (cells.size() < 2 + stocks || !cells.at(1).toString().startsWith(item)) continue;
    for (int i = 0; i < stocks; ++i) {
      const QString text = cells.at(2 + i).toString();
      if (text.isEmpty() || text == "--") return false;
    }
    return true;
  }
  return false;
}

// This process's log-on window of the environment, when it shows.
HWND LogonWindow() {
  for (HWND window = FindWindowExW(nullptr, nullptr, L"EnvKitLogonWnd", nullptr); window;
       window = FindWindowExW(nullptr, window, L"EnvKitLogonWnd", nullptr)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// The processes below this one whose name begins with `name` (from /proc: each process's
// parent), by id: the silent updater, the browser engine's.
QJsonArray ProcessesBelow(const QString& name) {
  QMap<int, int> parents;
  QMap<int, QString> names;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const int pid = entry.toInt(&number);
    QFile stat("/proc/" + entry + "/stat");
    if (!number || !stat.open(QIODevice::ReadOnly)) continue;
    // "pid (name) state ppid ...": the name may hold blanks, so the fields after its ')'.
    const QString text = QString::fromUtf8(stat.readAll());
    const int close = text.lastIndexOf(')');
    const QStringList fields = text.mid(close + 2).split(' ');
    if (close < 0 || fields.size() < 2) continue;
    parents[pid] = fields[1].toInt();
    names[pid] = text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
  }
  QJsonArray below;
  for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
    int ancestor = it.value();
    while (ancestor > 1 && ancestor != getpid()) ancestor = parents.value(ancestor, 0);
    if (ancestor == getpid() && names[it.key()].startsWith(name)) below.append(it.key());
  }
  return below;
}

class CTour : public QObject {
 public:
  CTour() {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &CTour::Tick);
    m_timer.start();
    m_clock.start();
  }

 private:
  enum Step { kFrame, kLogon, kHome, kPage, kStockPk, kPkShown, kFive, kShot, kClose, kDone };

  void Go(Step next) {
    m_step = next;
    m_clock.restart();
  }
  bool Late() const { return m_clock.elapsed() > kStepSeconds * 1000; }
  void Failed(const char* step) {
    Note({{"step", step}, {"ok", false}, {"state", shellhand::State()}});
    Go(m_step < kShot ? kShot : kClose);
  }

  void Tick() {
    switch (m_step) {
      case kFrame: {
        HWND frame = shellhand::MainFrame();
        wchar_t title[64] = {};
        if (frame) GetWindowTextW(frame, title, 64);
        if (frame && IsWindowVisible(frame) && shellhand::Button(ENVKIT_BUTTON_CLOSE) &&
            std::wcscmp(title, L"Tarn Main Frame") != 0) {
          Note({{"step", "frame"}, {"ok", true}, {"pid", static_cast<int>(getpid())}, {"state", shellhand::State()}});
          Go(kLogon);
        } else if (Late()) {
          Failed("frame");
        }
        break;
      }
      case kLogon:
        if (HWND logon = LogonWindow()) {
          shellhand::Click(GetDlgItem(logon, IDOK));
          Note({{"step", "logon"}, {"ok", true}});
          Go(kHome);
        } else if (m_clock.elapsed() > 3000) {
          Go(kHome);  // no log-on window: nothing to do
        }
        break;
      case kHome:
        Note({{"step", "home pressed"}, {"ok", shellhand::Click(shellhand::Button(ENVKIT_BUTTON_HOME))}});
        Go(kPage);
        break;
      case kPage: {
        // The page's title on the MDI child tells that the page came; then it paints.
        const QJsonObject state = shellhand::State();
        QString pageTitle;
        for (const QJsonValue& child : state["mdi"].toArray())
          if (!child.toString().isEmpty() && child.toString() != QStringLiteral("首页") &&
              child.toString() != QStringLiteral("青川终端"))
            pageTitle = child.toString();
        const QJsonArray pages = state["pages"].toArray();
        const bool painted = !pages.isEmpty() && pages[0].toObject()["painted"].toBool();
        if (!pageTitle.isEmpty() && painted && !m_settled.isValid()) m_settled.start();
        if (m_settled.isValid() && m_settled.elapsed() > kSettleMs) {
          Note({{"step", "home"}, {"ok", true}, {"title", pageTitle}});
          Go(kStockPk);
        } else if (Late()) {
          Failed("home");
        }
        break;
      }
      case kStockPk:
        m_settled.invalidate();
        Note({{"step", "stockpk pressed"}, {"ok", shellhand::Click(shellhand::Button(ENVKIT_BUTTON_STOCK_PK))}});
        Go(kPkShown);
        break;
      case kPkShown:
        if (QWidget* dialog = shellhand::PkDialog(); dialog && Filled(shellhand::PkTable(dialog), "最新价", 1)) {
          Note({{"step", "stockpk"}, {"ok", true}, {"table", shellhand::PkTable(dialog)}});
          AddStocks(dialog);
          Go(kFive);
        } else if (Late()) {
          Failed("stockpk");
        }
        break;
      case kFive: {
        QWidget* dialog = shellhand::PkDialog();
        const QJsonArray table = shellhand::PkTable(dialog);
        const int stocks = m_stocks.size();
        if (dialog && Filled(table, "最新价", stocks) && Filled(table, "基本每股收益", stocks)) {
          if (!m_settled.isValid()) {
            m_settled.start();
          } else if (m_settled.elapsed() > kSettleMs) {
            Note({{"step", "five"}, {"ok", true}, {"table", table}});
            Go(kShot);
          }
        } else if (Late()) {
          Failed("five");
        }
        break;
      }
      case kShot: {
        const QString path = OutputFolder() + "/shell.png";
        Note({{"step", "shot"},
              {"ok", shellhand::FramePicture().save(path)},
              {"path", path},
              {"engine", ProcessesBelow("QtWebEngine")},
              {"updater", ProcessesBelow("ferrowin.exe")}});
        Go(kClose);
        break;
      }
      case kClose:
        Note({{"step", "close pressed"}, {"ok", shellhand::Click(shellhand::Button(ENVKIT_BUTTON_CLOSE))}});
        Go(kDone);
        m_timer.stop();
        break;
      case kDone: break;
    }
  }

  // The comparison gets the tour's stocks, as the add-stocks dialog hands them over, and sits
  // over the frame's workspace.
  void AddStocks(QWidget* widget) {
    auto* dialog = qobject_cast<CStocksPKDlg*>(widget);
    const QString names =
        qEnvironmentVariable("SHELL_TOUR_STOCKS", "600000.SH,300750.SZ,830799.BJ,000001.SZ,688981.SH");
    for (const QString& name : names.split(',')) {
      STOCK_DEFINE stock;
      if (ParseStock(name, stock)) m_stocks.append(stock);
    }
    if (!dialog || m_stocks.isEmpty()) return;
    dialog->ui.widgetPkList->setStocks(m_stocks, false);
    RECT frame{};
    GetWindowRect(shellhand::MainFrame(), &frame);
    // At the workspace's lower right, the page's left part in sight beside it.
    const int width = std::max(650, std::min(1230, int(frame.right - frame.left) - 370));
    const int height = std::max(380, std::min(600, int(frame.bottom - frame.top) - 200));
    dialog->setGeometry(frame.right - width - 30, frame.bottom - height - 70, width, height);
  }

  QTimer m_timer;
  QElapsedTimer m_clock;
  QElapsedTimer m_settled;
  Step m_step = kFrame;
  QVector<STOCK_DEFINE> m_stocks;
};

void StartTour() {
  if (OutputFolder().isEmpty()) return;
  s_sinceStart.start();
  // Once the shell's loop runs: the application object made here is the shell's.
  QTimer::singleShot(0, [] { new CTour(); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartTour)
