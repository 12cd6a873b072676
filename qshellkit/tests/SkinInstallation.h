// A temporary installation for the skin tests: a folder with a copy of skin-probe (whose folder
// is APP) and the fixture files a test lays out, in which the probe runs scripts, each run a
// fresh process.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "testsupport/TempFolder.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

struct ProbeRun {
  bool finished = false;  // false when the deadline ended it
  int exitCode = -1;
  QStringList results;  // one per script line, APP written as "APP"
  QString errors;       // the probe's standard error: Qt's warnings, sanitizer reports
};

class CSkinInstallation {
 public:
  using Script = std::vector<QStringList>;

  CSkinInstallation();

  // APP, and paths under it ("/" separated, sub-folders allowed).
  const QString& path() const { return m_app; }
  QString pathOf(const QString& relative) const { return m_app + "/" + relative; }
  bool exists(const QString& relative) const;
  void write(const QString& relative, const QByteArray& bytes) const;
  void writeText(const QString& relative, const QString& text) const { write(relative, text.toUtf8()); }
  QByteArray read(const QString& relative) const;
  // Copies a file or folder of build/bin (the installed skin) to the same place here.
  void copyFromBin(const QString& relative) const;

  // Runs the probe over the script with extra "NAME=value" environment entries. With
  // asOtherUser a root test runs it as the user nobody, for whom file modes are binding.
  ProbeRun run(const Script& script, const QStringList& environment = {}, bool asOtherUser = false,
               int deadlineMs = 120000) const;

 private:
  testsupport::CTempFolder m_root{"skin-installation"};
  QString m_app;
};

// One call of a script and the result it must give.
struct ProbeStep {
  QStringList call;
  QString expected;
};

// Runs the steps in one probe process and compares each result; returns the run for further checks.
ProbeRun ExpectSteps(const CSkinInstallation& install, const std::vector<ProbeStep>& steps,
                     const QStringList& environment = {});
