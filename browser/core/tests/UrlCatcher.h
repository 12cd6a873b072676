// A desktop URL handler for tests: keeps the URLs the desktop would have opened.
#pragma once

#include <QObject>
#include <QUrl>
#include <vector>

class CUrlCatcher : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> m_urls;

 public slots:
  void open(const QUrl& url) { m_urls.push_back(url); }
};
