// The report periods the comparison table offers for its finance items: seven periods walking
// back one quarter at a time from a server date, and the one preselected because its reports are
// surely published by then. A period text is the year followed by a report name ("2024年报");
// the data manager's finance requests and caches are keyed by the same texts.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "qdlgforge/QDlgForgeGlobal.h"

// The four report names, built once per process: "年报", "三季报", "中报", "一季报".
QDLGFORGE_EXPORT const QStringList& pkReportNames();

struct PkReportPeriodChoice {
  QStringList periods;  // seven texts, newest first
  QString preselected;  // one of `periods`
};

// The periods for the server time `serverTime` (seconds since 1970, read in the machine's local
// time). `current` is the period chosen so far: it stays preselected only for a month that the
// rule does not know (a failed time conversion). False, and nothing to change, for a time that is
// not above 0.
QDLGFORGE_EXPORT bool pkReportPeriodsAt(qint64 serverTime, const QString& current, PkReportPeriodChoice& choice);
