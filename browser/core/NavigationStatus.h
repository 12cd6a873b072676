// What a page's main-frame load committed, and the HTTP status of its response. Qt WebEngine's
// widget API tells only whether a load succeeded (an HTTP error page with a body counts as
// failed) and keeps the status to itself, but the engine records in each entry of the page's
// history the status of the response the entry's document came from, and writes it in the
// history's public stream (QDataStream << QWebEngineHistory, versions 3 and 4 of Qt 5.15). The
// core reads the current entry there, once per load end: which commit it is tells whether the
// load brought a document of its own (a download, a 204 or 205 answer or a redirect to an
// address the engine does not load commits none), and its status is the response's own,
// whatever the HTTP cache keeps (no-store pages too). The engine's private headers are no
// road: the adapter client that hears the status is declared in a header Debian's
// qtwebengine5-private-dev does not ship. A stream of another form reads as not known.
//
//   CCommittedEntry now = CommittedEntryOf(*page);
//   if (!now.known || !now.SameCommit(before)) ... the load committed a document: now.httpStatus
#pragma once

#include <QByteArray>
#include <QUrl>
#include <QtGlobal>

#include "KWBrowserCoreExport.h"

class QWebEnginePage;

struct CCommittedEntry {
  bool known = false;    // the history stream was read
  int index = -1;        // in the history; -1 while nothing has committed
  qint64 committed = 0;  // the engine's time of the entry's last commit (a reload commits again)
  int httpStatus = 0;    // 0: no HTTP response (the engine's own error page, a file or data page)
  QUrl url;

  bool SameCommit(const CCommittedEntry& other) const { return index == other.index && committed == other.committed; }
};

// What tells the page's current history entry from the others and from a later commit of
// itself, as the page object gives it without the history stream: its place, the history's
// length, the time of its last commit (to the millisecond) and its address. Reading it costs
// the same however long the history and its addresses, so it may be taken at every address
// change a page makes.
struct CHistoryMark {
  int index = -1;
  int count = 0;
  qint64 committedMs = 0;
  QUrl url;

  bool operator==(const CHistoryMark& other) const {
    return index == other.index && count == other.count && committedMs == other.committedMs && url == other.url;
  }
  bool operator!=(const CHistoryMark& other) const { return !(*this == other); }
};

// Reads the whole history: once per load end, never per address change.
KWBROWSERCORE_API CCommittedEntry CommittedEntryOf(const QWebEnginePage& page);
KWBROWSERCORE_API CHistoryMark HistoryMarkOf(const QWebEnginePage& page);
// The current entry of a history stream as the engine writes it.
KWBROWSERCORE_API CCommittedEntry ReadCommittedEntry(const QByteArray& historyStream);
