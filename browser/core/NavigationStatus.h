// The HTTP status of a page's main-frame loads. Qt WebEngine's widget API tells only whether
// a load succeeded (an HTTP error page with a body counts as failed) and keeps the status to
// itself; the core learns it from the page: a script of the core's own world, run as each
// main-frame document is created, reports the document and then the status of the response
// it came from, read back from the engine's HTTP cache, in console lines that start with a
// mark made new in each process, which the page cannot see and so cannot forge.
//
//   page->scripts().insert(NavigationStatusScript());
//   ... javaScriptConsoleMessage(..., message, ...):
//   if (std::optional<CNavigationReport> report = ParseNavigationReport(message)) ...
#pragma once

#include <QString>
#include <QWebEngineScript>

#include <optional>

#include "KWBrowserCoreExport.h"

struct CNavigationReport {
  enum Kind {
    kDocument,   // a main-frame document was created for a navigation
    kStatus,     // the HTTP status of the response of that document (0: not known)
    kErrorPage,  // the engine's error page was created: the connection failed
  };
  Kind kind = kDocument;
  QString document;  // the document's own identifier
  int status = 0;
};

KWBROWSERCORE_API QWebEngineScript NavigationStatusScript();
// The report a console line carries, or nothing for a line that is not one.
KWBROWSERCORE_API std::optional<CNavigationReport> ParseNavigationReport(const QString& message);
