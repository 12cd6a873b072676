// A page of the browser engine loaded to its end, for the tests and benches that drive a page
// themselves (a bare view beside a host's window, say).
//
//   ASSERT_TRUE(testsupport::LoadPage(*view.page(), url));
#pragma once

#include <QString>

class QWebEnginePage;

namespace testsupport {

// Loads `url` and runs the event loop until the load ends (the kit's patience at most): true
// when it succeeded.
bool LoadPage(QWebEnginePage& page, const QString& url);

}  // namespace testsupport
