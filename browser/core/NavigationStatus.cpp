#include "NavigationStatus.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString& Mark() {
  static const QString s_mark = [] {
    QString random;
    for (int i = 0; i < 4; ++i) random += QString::number(QRandomGenerator::system()->generate(), 36);
    return QStringLiteral("\x01kwnavigation:%1:").arg(random);
  }();
  return s_mark;
}

}  // namespace

QWebEngineScript NavigationStatusScript() {
  QFile file(QStringLiteral(":/kwbrowsercore/navigation_status.js"));
  file.open(QIODevice::ReadOnly);
  QString code = QString::fromUtf8(file.readAll());
  code.replace(QStringLiteral("@@MARK@@"), Mark());
  QWebEngineScript script;
  script.setName(QStringLiteral("kwnavigationstatus"));
  script.setSourceCode(code);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

std::optional<CNavigationReport> ParseNavigationReport(const QString& message) {
  if (!message.startsWith(Mark())) return std::nullopt;
  const QStringList words = message.mid(Mark().size()).split(QLatin1Char(' '));
  CNavigationReport report;
  if (words.size() == 2 && words[0] == QLatin1String("document")) {
    report.kind = CNavigationReport::kDocument;
  } else if (words.size() == 2 && words[0] == QLatin1String("error")) {
    report.kind = CNavigationReport::kErrorPage;
  } else if (words.size() == 3 && words[0] == QLatin1String("status")) {
    bool number = false;
    report.kind = CNavigationReport::kStatus;
    report.status = words[2].toInt(&number);
    if (!number || report.status < 0 || report.status > 999) return std::nullopt;
  } else {
    return std::nullopt;
  }
  report.document = words[1];
  return report;
}
