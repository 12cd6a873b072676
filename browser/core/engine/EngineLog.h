// The engine's log file. Qt WebEngine keeps no log file of its own: its messages go through
// Qt's message handler. While the engine runs, a handler chained in front of the one before
// it copies every message of the configured severity and up into the file, and always
// passes the message on, so the program's own handling stays as it was.
//   [0405/120001.250:WARNING:qt.webenginecontext] text
#pragma once

#include <string>

namespace kwengine {

// Starts copying into `logFile` (a Windows-form path; its folder is made when missing).
// The handler is chained in once per process; later calls change the file and severity.
void StartEngineLog(const std::wstring& logFile, int severity);
// Stops copying; messages still pass to the handler before.
void StopEngineLog();

}  // namespace kwengine
