/*
 * Builds a throwaway installation folder, APP, inside a temporary root, places skin-probe there,
 * and runs that probe as a child process over a script file. The constructor must come first
 * because every other method works on paths under m_app. write, writeText and copyFromBin lay out
 * fixtures through pathOf. run writes a Script into script.txt in the root as tab-separated,
 * escaped lines, then starts the probe with an offscreen Qt platform and a private runtime folder.
 * It turns standard output back into one unescaped result per line. ExpectSteps builds such a
 * script from ProbeSteps and checks each result by its position.
 */
#include "SkinInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <csignal>
#include <map>
#include <stdexcept>

#include "testsupport/ChildProcess.h"

namespace {

// The backslash is escaped first so that the backslashes added for newline and tab are not doubled
// again. For example, a<TAB>b\c becomes a\tb\\c, which keeps the tab free to separate fields and
// the newline free to separate lines.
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

// Copies a file, or a folder with its hidden entries included, depth first, making parent folders
// as needed. QFile::copy does not overwrite an existing target, so copying onto a file that
// already exists throws.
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
  m_app = QString::fromStdString(m_root.Native("app"));
  QDir().mkpath(m_app);
  // A hard link where the file system allows one, else a copy: the probe must really lie here,
  // since its folder is found through the resolved program path.
  const QString probe = m_app + "/skin-probe";
  // The program is aborted only when both the hard link and the copy fail.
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
  // Each script line becomes its escaped fields joined by tabs and ended by a newline. For
  // example, {"color","0","k.dup"} gives color<TAB>0<TAB>k.dup.
  QString text;
  for (const QStringList& line : script) {
    QStringList fields;
    for (const QString& field : line) fields.append(escapeField(field));
    text += fields.join('\t') + "\n";
  }
  const QString root = QString::fromStdString(m_root.Native());
  // The script lies in the temporary root beside APP, not inside it, so it never mixes with the
  // fixture files a test lays out under APP.
  const QString scriptPath = root + "/script.txt";
  QFile file(scriptPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
    throw std::runtime_error("cannot write the probe script");
  file.close();

  testsupport::ChildOptions options;
  options.readErrors = true;
  options.environment["QT_QPA_PLATFORM"] = "offscreen";
  // Each entry is split at its first '=', so a value may itself hold '='. A later entry of the
  // same name wins, and an entry can override QT_QPA_PLATFORM but not XDG_RUNTIME_DIR, which is
  // set afterwards.
  for (const QString& entry : environment)
    options.environment[entry.section('=', 0, 0).toStdString()] = entry.section('=', 1).toStdString();

  // A runtime folder of the probe's own keeps Qt from warning about a missing one.
  const QString runtime = root + "/runtime";
  QDir().mkpath(runtime);
  // Owner-only permissions (0700) are the mode Qt accepts for a runtime folder without warning
  // about it.
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  options.environment["XDG_RUNTIME_DIR"] = runtime.toStdString();

  std::string program = (m_app + "/skin-probe").toStdString();
  std::vector<std::string> arguments{scriptPath.toStdString()};
  // Only a root test can switch users; for any other test asOtherUser is ignored. The root folder
  // gains read and search rights for others so the switched user can reach both script.txt and the
  // probe.
  if (asOtherUser && geteuid() == 0) {
    QFile::setPermissions(root, QFile::permissions(root) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    // setpriv takes the user and group ids the header calls nobody, drops supplementary groups,
    // and then executes the probe with the script path.
    arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program, scriptPath.toStdString()};
    program = "setpriv";
    options.searchPath = true;
    options.environment.erase("XDG_RUNTIME_DIR");  // the other user's runtime folder is its own
    options.unsetEnvironment.push_back("XDG_RUNTIME_DIR");
  }
  testsupport::CChildProcess process(program, arguments, options);
  ProbeRun run;
  // A run that the deadline ends shows SIGKILL as its signal, which marks it unfinished. Any
  // signal at all turns the exit code into -1.
  const int code = process.Wait(std::chrono::milliseconds(deadlineMs));
  run.finished = process.Signal() != SIGKILL;  // killed at the deadline otherwise
  run.exitCode = process.Signal() == 0 ? code : -1;
  QStringList lines = QString::fromStdString(process.Output()).split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line's break
  // The probe's folder is replaced by APP so that expectations such as url(APP/res/QMod/a.png)
  // hold for every temporary folder.
  for (const QString& line : lines) run.results.append(unescapeResult(line).replace(m_app, "APP"));
  run.errors = QString::fromStdString(process.Errors()).replace(m_app, "APP");
  return run;
}

ProbeRun ExpectSteps(const CSkinInstallation& install, const std::vector<ProbeStep>& steps,
                     const QStringList& environment) {
  CSkinInstallation::Script script;
  for (const ProbeStep& step : steps) script.push_back(step.call);
  // All steps go to one probe process, so objects kept and skins switched in earlier steps carry
  // into later ones.
  ProbeRun run = install.run(script, environment);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  // results.value returns an empty string for a missing line, so a probe that stops early fails
  // each remaining step instead of reading out of range.
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(run.results.value(int(i)), steps[i].expected)
        << "step " << i << ": " << steps[i].call.join(" | ").toStdString();
  return run;
}
