// pkhost: a host of the stock comparison as the quotes client is one, for the demonstration and
// the end-to-end test. It starts Qt through QLinkCore.dll (loaded by name from its own folder),
// makes a main frame of the window layer and the environment, points DataHub's centre at the
// installation's settings (a testbed-server's address in config/datahub/datahub.ini), loads
// QDlgForge.dll through ModuleKit and publishes its factory, then opens the stock PK dialog for
// the first stock through QLinkCore's setQDialogParam and showQDialog.
//
//   pkhost --stocks 600000.SH[,600036.SH,...] [--server URL] [--output DIR] [--settle-ms N]
//          [--highlight] [--save-record]
//
// With more than one stock the table is given all of them, as its add action would. With
// --highlight the table marks the best values ("高亮最优"). With --output it waits --settle-ms
// (default 4000), saves the detail page as pk-detail.png, with --save-record saves the
// comparison as a PK record, saves the history page as pk-history.png, prints the table as a
// JSON line and quits; otherwise it runs until the dialog closes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "CPackager.h"
#include "ClassIds.h"
#include "EnvKit.h"
#include "ModuleKit.h"
#include "datahub/DataHubControl.h"
#include "platform/mfc.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "testbed/pkhost/PkHostSession.h"

namespace {

struct COptions {
  QStringList stocks;
  QString server;
  QString output;
  int settleMs = 4000;
  bool highlight = false;
  bool saveRecord = false;
};

bool ReadOptions(int argc, char** argv, COptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--highlight") {
      options.highlight = true;
      continue;
    }
    if (name == "--save-record") {
      options.saveRecord = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const QString value = QString::fromLocal8Bit(argv[++i]);
    if (name == "--stocks") options.stocks = value.split(',', Qt::SkipEmptyParts);
    else if (name == "--server") options.server = value;
    else if (name == "--output") options.output = value;
    else if (name == "--settle-ms") options.settleMs = value.toInt();
    else return false;
  }
  return !options.stocks.isEmpty();
}

class CPkHostApp : public CWinApp {
 public:
  CPkHostApp() : CWinApp(L"pkhost") {}
};

}  // namespace

int main(int argc, char** argv) {
  COptions options;
  if (!ReadOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s --stocks 600000.SH[,...] [--server URL] [--output DIR] [--settle-ms N] [--highlight] "
                 "[--save-record]\n",
                 argv[0]);
    return 2;
  }
  CPkHostApp app;
  pkhost::CSession session;
  if (!session.Start(&app, options.server)) return 3;
  if (!session.Open(options.stocks)) return 4;
  if (options.highlight) session.Highlight();
  if (!options.output.isEmpty()) {
    QDir().mkpath(options.output);
    QTimer::singleShot(options.settleMs, [&] {
      session.Report(options.output, options.saveRecord);
      PostQuitMessage(0);
    });
  }
  const int result = session.Run(&app);
  session.Stop();
  return result;
}
