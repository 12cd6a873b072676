/*
 * Connects to loadFinished before calling load so that an early finish is caught, pumps until it
 * fires, and returns its success; a pump that times out leaves the result false.
 */
#include "testsupport/web/PageLoad.h"

#include <QUrl>
#include <QWebEnginePage>

#include "testsupport/qt/QtTestApplication.h"

namespace testsupport {

bool LoadPage(QWebEnginePage& page, const QString& url) {
  bool finished = false, ok = false;
  auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool success) {
    finished = true;
    ok = success;
  });
  page.load(QUrl(url));
  PumpUntil([&] { return finished; });
  QObject::disconnect(connection);
  return ok;
}

}  // namespace testsupport
