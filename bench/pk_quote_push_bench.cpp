// Quote pushes handled by the open stock PK dialog: pkhost's session in an installation laid out
// from build/bin, DataHub's centre over a testbed-server on the PK sample data (no replayed
// ticks), every tick pushed at once (push_interval_ms 0). The dialog is opened with five stocks;
// once their prices show, ticks are injected into the centre one after another: each updates
// its stock's record and is pushed through QLinkCore's sendData(id, 105, handle) to the PK data
// manager, which recomputes the quote values of the five, the best values and updates the
// table's model and the comparison chart. Against it, the same tick's visible work done plainly:
// DataHub's share (the tick pushed to a requester that only resolves the handle) plus a
// QStandardItemModel behind a QTableView taking the same cells' texts and colours with the same
// one dataChanged, and the same chart update. Both in one process, alternating rounds; prints
// the medians in pushes per second and their ratio (reference / dialog: how many times longer a
// tick takes in the dialog than done plainly).
//
//   pk_quote_push [rounds]     (default 7; each round runs each loop for at least 300 ms)
//
// The measuring program (pk-quote-push-host, beside this one) is copied into the installation so
// that it and ModuleKit load the same libraries from there.
#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchArgs.h"
#include "testbed/pkhost/PkInstallation.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[rounds]",
      "Quote pushes handled by the open stock PK dialog with five stocks (ticks injected into DataHub,\n"
      "pushed through QLinkCore's sendData) against the same tick's visible work done plainly (default\n"
      "7 rounds of at least 300 ms each): medians in pushes per second and their ratio. Lays out an\n"
      "installation from build/bin in a temporary folder and starts its own testbed-server.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int rounds = 7;
  if (!args.Known() || !args.Number(0, "number of rounds", 1, 1000, rounds)) return CBenchArgs::kBadArguments;
  QCoreApplication app(argc, argv);

  // The sample data without its replayed ticks: only the injected ticks move a price.
  testsupport::CTempFolder data("pk-quote-push-data");
  pkhost::CopyPkSampleWithoutTicks(SUITE_SOURCE_DIR, data.Native());
  testbed::CTestbedProcess server(data.Native());
  if (!server.Start()) {
    std::fprintf(stderr, "the testbed server did not start\n");
    return 1;
  }
  testsupport::CTempFolder install("pk-quote-push-install");
  std::string error;
  if (!pkhost::LayOutPkInstallation(SUITE_BIN_DIR, SUITE_SOURCE_DIR, install.Native(), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const fs::path host = fs::path(install.Native()) / "pk-quote-push-host";
  fs::copy_file(PK_QUOTE_PUSH_HOST, host);

  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.setWorkingDirectory(QString::fromStdString(install.Native()));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!environment.contains("QT_QPA_PLATFORM")) environment.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(environment);
  child.start(QString::fromStdString(host.string()),
              {"--server", QString::fromStdString(server.Url()), "--rounds", QString::number(rounds)});
  if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit) {
    std::fprintf(stderr, "the measuring program did not end\n");
    return 1;
  }
  return child.exitCode();
}
