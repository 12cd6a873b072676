#include "SkinInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include <stdexcept>

namespace {

// QProcess wants an application object; the tests have none of their own.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "qshellkit_skin_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

QString escapeField(const QString& field) {
  QString out = field;
  return out.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t");
}

QString unescapeResult(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const QChar next = text[++i];
      out += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

void copyRecursively(const QString& from, const QString& to) {
  if (QFileInfo(from).isDir()) {
    QDir().mkpath(to);
    for (const QString& entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
      copyRecursively(from + "/" + entry, to + "/" + entry);
    return;
  }
  QDir().mkpath(QFileInfo(to).path());
  if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy " + from.toStdString());
}

}  // namespace

CSkinInstallation::CSkinInstallation() {
  ensureApplication();
  if (!m_root.isValid()) throw std::runtime_error("no temporary folder");
  m_app = m_root.path() + "/app";
  QDir().mkpath(m_app);
  // A hard link where the file system allows one, else a copy: the probe must really lie here,
  // since its folder is found through the resolved program path.
  const QString probe = m_app + "/skin-probe";
  if (::link(SKIN_PROBE, probe.toUtf8().constData()) != 0 && !QFile::copy(SKIN_PROBE, probe))
    throw std::runtime_error("cannot place skin-probe");
}

bool CSkinInstallation::exists(const QString& relative) const { return QFileInfo::exists(pathOf(relative)); }

void CSkinInstallation::write(const QString& relative, const QByteArray& bytes) const {
  const QString path = pathOf(relative);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray CSkinInstallation::read(const QString& relative) const {
  QFile file(pathOf(relative));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CSkinInstallation::copyFromBin(const QString& relative) const {
  copyRecursively(QString(SUITE_BIN_DIR) + "/" + relative, pathOf(relative));
}

ProbeRun CSkinInstallation::run(const Script& script, const QStringList& environment, bool asOtherUser,
                                int deadlineMs) const {
  QString text;
  for (const QStringList& line : script) {
    QStringList fields;
    for (const QString& field : line) fields.append(escapeField(field));
    text += fields.join('\t') + "\n";
  }
  const QString scriptPath = m_root.path() + "/script.txt";
  QFile file(scriptPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
    throw std::runtime_error("cannot write the probe script");
  file.close();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (const QString& entry : environment) env.insert(entry.section('=', 0, 0), entry.section('=', 1));

  // A runtime folder of the probe's own keeps Qt from warning about a missing one.
  const QString runtime = m_root.path() + "/runtime";
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert("XDG_RUNTIME_DIR", runtime);

  QProcess process;
  process.setProcessEnvironment(env);
  QString program = m_app + "/skin-probe";
  QStringList arguments{scriptPath};
  if (asOtherUser && geteuid() == 0) {
    QFile::setPermissions(m_root.path(),
                          QFile::permissions(m_root.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", program, scriptPath};
    program = "setpriv";
    env.remove("XDG_RUNTIME_DIR");  // the other user's runtime folder is its own
    process.setProcessEnvironment(env);
  }
  process.start(program, arguments);
  ProbeRun run;
  run.finished = process.waitForFinished(deadlineMs);
  if (!run.finished) {
    process.kill();
    process.waitForFinished(10000);
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line's break
  for (const QString& line : lines) run.results.append(unescapeResult(line).replace(m_app, "APP"));
  run.errors = QString::fromUtf8(process.readAllStandardError()).replace(m_app, "APP");
  return run;
}

ProbeRun ExpectSteps(const CSkinInstallation& install, const std::vector<ProbeStep>& steps,
                     const QStringList& environment) {
  CSkinInstallation::Script script;
  for (const ProbeStep& step : steps) script.push_back(step.call);
  ProbeRun run = install.run(script, environment);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(run.results.value(int(i)), steps[i].expected)
        << "step " << i << ": " << steps[i].call.join(" | ").toStdString();
  return run;
}
