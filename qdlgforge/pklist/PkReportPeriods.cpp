/*
 * Works out which seven report periods the finance items offer for a server time, and which one is
 * preselected. Period texts are built from the four report names in pkReportNames.
 */
#include "qdlgforge/pklist/PkReportPeriods.h"

#include <ctime>

#include "platform/mfc/mfc_time.h"

const QStringList& pkReportNames() {
  static const QStringList names{QStringLiteral("年报"), QStringLiteral("三季报"), QStringLiteral("中报"),
                                 QStringLiteral("一季报")};
  return names;
}

namespace {

QString periodText(int year, int nameIndex) {
  return QStringLiteral("%1%2").arg(year).arg(pkReportNames().at(nameIndex));
}

}  // namespace

bool pkReportPeriodsAt(qint64 serverTime, const QString& current, PkReportPeriodChoice& choice) {
  if (serverTime <= 0) return false;
  int month = 0;
  int year = 0;
  struct tm local = {};
  if (CTime(serverTime).GetLocalTm(&local)) {
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
  }

  // Annual reports are all out by the end of April, interim ones by the end of August, the
  // quarterly ones by the end of April and October.
  QString preselected = current;
  // Each start is an index into the name list, counted newest first (0 is the annual report). The
  // walk begins at that name in the server's year.
  int start = 0;
  if (month >= 1 && month <= 4) {
    preselected = periodText(year - 1, 1);
    start = 3;
  } else if (month == 5 || month == 6) {
    preselected = periodText(year - 1, 0);
    start = 3;
  } else if (month == 7 || month == 8) {
    preselected = periodText(year - 1, 0);
    start = 2;
  } else if (month == 9) {
    preselected = periodText(year, 2);
    start = 2;
  } else if (month == 10) {
    preselected = periodText(year, 2);
    start = 1;
  } else if (month == 11 || month == 12) {
    preselected = periodText(year, 1);
    start = 1;
  }

  choice.periods.clear();
  // Every four steps go back one year. Example: in March of year Y, start is 3, so the list runs
  // from Y with name 3, through Y-1 with names 0 to 3, to Y-2 with names 0 and 1. The preselected
  // Y-1 with name 1 is in that list.
  for (int j = start; j < start + 7; ++j) choice.periods.append(periodText(year - j / 4, j % 4));
  choice.preselected = choice.periods.contains(preselected) ? preselected : choice.periods.first();
  return true;
}
