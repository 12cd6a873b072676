// Skinning a window tree: in a fresh process per round, palette instance 0 is created and every
// Qss file of the installed skin goes through getStyleSheet and setStyleSheet on a shown widget
// tree; against the same tree given the same finished texts read with QFile. Prints the median
// time of each and their ratio (preprocessed / plain).
//
//   qss_palette_bench [rounds]     (default 21; the skin is taken from build/bin)
//
// The program copies itself into a temporary installation with the skin (its folder is the
// installation) and runs each round there as a child process.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchArgs.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

// Every Qss file of the installation, relative to APP/Qss, in a fixed order.
QStringList qssFiles() {
  const QString root = QCoreApplication::applicationDirPath() + "/Qss";
  QStringList names;
  for (QDirIterator it(root, {"*.qss"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    names << QDir(root).relativeFilePath(it.next());
  names.sort();
  return names;
}

// A window-like tree of the usual controls, shown so that each stylesheet really restyles it.
QWidget* makeTree() {
  auto* root = new QWidget;
  root->setObjectName("benchRoot");
  auto* layout = new QVBoxLayout(root);
  for (int row = 0; row < 8; ++row) {
    auto* title = new QLabel(QString("行情 %1").arg(row), root);
    title->setProperty("type", row % 2 ? "title" : "secondary");
    layout->addWidget(title);
    layout->addWidget(new QPushButton("确定", root));
    layout->addWidget(new QCheckBox("记住", root));
    layout->addWidget(new QLineEdit("600000", root));
    auto* combo = new QComboBox(root);
    combo->addItems({"日线", "周线"});
    layout->addWidget(combo);
  }
  root->resize(400, 900);
  root->show();
  QCoreApplication::processEvents();
  return root;
}

void restyle(QWidget* tree, const QString& sheet) {
  tree->setStyleSheet(sheet);
  QCoreApplication::processEvents();
}

// One round: microseconds from before the palette exists to the last stylesheet applied.
qint64 paletteRound() {
  QWidget* tree = makeTree();
  QElapsedTimer timer;
  timer.start();
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  for (const QString& name : qssFiles()) restyle(tree, palette->getStyleSheet(name));
  const qint64 took = timer.nsecsElapsed() / 1000;
  delete tree;
  return took;
}

qint64 plainRound(const QString& finished) {
  QWidget* tree = makeTree();
  const QStringList names = qssFiles();
  QElapsedTimer timer;
  timer.start();
  for (const QString& name : names) {
    QFile file(finished + "/" + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    restyle(tree, QString::fromUtf8(file.readAll()));
  }
  const qint64 took = timer.nsecsElapsed() / 1000;
  delete tree;
  return took;
}

// Writes every finished stylesheet under `finished`, for the plain rounds; -1 on failure.
int prepare(const QString& finished) {
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  for (const QString& name : qssFiles()) {
    const QString path = finished + "/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(palette->getStyleSheet(name).toUtf8()) < 0) return -1;
  }
  return 0;
}

bool copyTree(const QString& from, const QString& to) {
  if (QFileInfo(from).isDir()) {
    QDir().mkpath(to);
    for (const QString& entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
      if (!copyTree(from + "/" + entry, to + "/" + entry)) return false;
    return true;
  }
  return QFile::copy(from, to);
}

// A child round's number; its messages are shown only when it fails.
qint64 runChild(const QString& program, const QStringList& arguments, const QString& runtime) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime);
  child.setProcessEnvironment(env);
  child.start(program, arguments);
  if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    std::fprintf(stderr, "%s", child.readAllStandardError().constData());
    return -1;
  }
  bool ok = false;
  const qint64 value = child.readAllStandardOutput().trimmed().toLongLong(&ok);
  return ok ? value : -1;
}

double median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int parent(int argc, char** argv, int rounds) {
  QCoreApplication app(argc, argv);
  QTemporaryDir temp;
  const QString install = temp.path() + "/app";
  const QString finished = temp.path() + "/finished";
  const QString runtime = temp.path() + "/runtime";
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  for (const char* part : {"config", "tradeConfig", "Qss", "res"}) {
    if (!copyTree(QString(SUITE_BIN_DIR) + "/" + part, install + "/" + part)) {
      std::fprintf(stderr, "cannot copy the skin's %s from %s\n", part, SUITE_BIN_DIR);
      return 1;
    }
  }
  const QString program = install + "/qss_palette_bench";
  const QByteArray self = QCoreApplication::applicationFilePath().toUtf8();
  if (::link(self.constData(), program.toUtf8().constData()) != 0 && !QFile::copy(self, program)) return 1;
  if (runChild(program, {"--prepare", finished}, runtime) != 0) {
    std::fprintf(stderr, "preparing the finished stylesheets failed\n");
    return 1;
  }

  std::vector<qint64> withPalette, plain;
  for (int round = 0; round < rounds; ++round) {
    // Alternating which side goes first keeps warm caches from favouring one.
    qint64 palette = -1, file = -1;
    if (round % 2 == 0) palette = runChild(program, {"--palette"}, runtime);
    file = runChild(program, {"--plain", finished}, runtime);
    if (round % 2 == 1) palette = runChild(program, {"--palette"}, runtime);
    if (palette < 0 || file < 0) {
      std::fprintf(stderr, "a round failed\n");
      return 1;
    }
    withPalette.push_back(palette);
    plain.push_back(file);
  }
  const double p = median(withPalette), q = median(plain);
  std::printf("Qss files: %d, rounds: %d (a fresh process each)\n",
              int(QDir(install + "/Qss").entryList({"*.qss"}).size()), rounds);
  std::printf("%-44s %10.0f us\n", "palette + getStyleSheet + setStyleSheet", p);
  std::printf("%-44s %10.0f us\n", "QFile finished text + setStyleSheet", q);
  std::printf("%-44s %10.2f (aim <= 2)\n", "ratio", p / q);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const QString mode = argc > 1 ? QString(argv[1]) : QString();
  if (mode == "--palette" || mode == "--plain" || mode == "--prepare") {
    QApplication app(argc, argv);
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const qint64 took = mode == "--palette" ? paletteRound() : mode == "--plain" ? plainRound(folder) : prepare(folder);
    if (took < 0) return 1;
    std::printf("%lld\n", static_cast<long long>(took));
    return 0;
  }
  const CBenchArgs args(
      argc, argv, "[rounds]",
      "Skinning a window tree in a fresh process per round (default 21): palette instance 0 and every\n"
      "Qss file of the skin through the preprocessor onto a shown widget tree, against the same tree\n"
      "given the same finished texts read from files: the medians and their ratio (preprocessed /\n"
      "plain). Runs in a temporary installation with build/bin's skin.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int rounds = 21;
  if (!args.Known() || !args.Number(0, "number of rounds", 1, 10000, rounds)) return CBenchArgs::kBadArguments;
  return parent(argc, argv, rounds);
}
