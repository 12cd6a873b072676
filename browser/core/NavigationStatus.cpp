#include "NavigationStatus.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <utility>

#include "LogToChannel.h"

CCommittedEntry CommittedEntryOf(const QWebEnginePage& page) {
  QByteArray stream;
  {
    QDataStream out(&stream, QIODevice::WriteOnly);
    out << *page.history();
  }
  CCommittedEntry entry = ReadCommittedEntry(stream);
  static bool s_toldUnknown = false;
  if (!entry.known && !std::exchange(s_toldUnknown, true))
    LogToChannel(kCoreChannel,
                 L"The engine's history is of a form the core does not read: load statuses are not known");
  return entry;
}

CHistoryMark HistoryMarkOf(const QWebEnginePage& page) {
  const QWebEngineHistory& history = *page.history();
  CHistoryMark mark;
  mark.count = history.count();
  mark.index = history.currentItemIndex();
  // The engine's own record of the entry, not the stream: an item reads one field of it.
  const QWebEngineHistoryItem item = history.itemAt(mark.index);
  if (item.isValid()) mark.committedMs = item.lastVisited().toMSecsSinceEpoch();
  mark.url = page.url();  // shared with the page, not copied
  return mark;
}

CCommittedEntry ReadCommittedEntry(const QByteArray& historyStream) {
  // Version 3 writes each entry's fields up to its status, version 4 adds its icon's address.
  QDataStream in(historyStream);
  qint32 version = 0, count = 0, current = -1;
  in >> version >> count >> current;
  CCommittedEntry entry;
  if (in.status() != QDataStream::Ok || (version != 3 && version != 4) || count < 0 || current >= count) return entry;
  for (qint32 i = 0; i < count; ++i) {
    QUrl url, referrer, originalRequest, icon;
    QString title;
    QByteArray pageState;
    qint32 transition = 0, referrerPolicy = 0, httpStatus = 0;
    bool postData = false, overridingUserAgent = false;
    qint64 committed = 0;
    in >> url >> title >> pageState >> transition >> postData >> referrer >> referrerPolicy >> originalRequest >>
        overridingUserAgent >> committed >> httpStatus;
    if (version >= 4) in >> icon;
    if (in.status() != QDataStream::Ok) return CCommittedEntry();  // fewer entries than counted
    if (i != current) continue;
    entry.index = current;
    entry.committed = committed;
    entry.httpStatus = httpStatus;
    entry.url = url;
  }
  // The engine leaves out an entry without a valid address, so an entry more or less than
  // counted means the positions are not the engine's.
  entry.known = in.atEnd();
  return entry.known ? entry : CCommittedEntry();
}
