// The engine's life in a process, behind the core's exported functions: start, one pass of
// its loop, shutdown, and the sub-process entry. Called on the host program's main thread,
// which owns the Qt application and so is the engine's UI thread.
#pragma once

#include <memory>

#include "KWBrowserCoreExport.h"
#include "platform/win32/types.h"

class CAppRenderHandler;
class CEngineCommandLine;

namespace kwcore {

// 1 when the engine runs after the call, 0 otherwise (no Qt application, not its thread, or
// the engine's start failed; each logged). A start while the engine runs changes nothing.
KWBROWSERCORE_API int StartBrowserEngine(HINSTANCE instance);
// Deletes every view and page, then the engine's profile. Only after a start, and once.
KWBROWSERCORE_API void StopBrowserEngine();
// One pass of the engine's loop while it runs.
KWBROWSERCORE_API void RunEngineLoopOnce();
// The engine's result for a sub-process of this process's command line: always negative, as
// no process of ours is an engine sub-process (Qt WebEngine runs its own).
KWBROWSERCORE_API int RunEngineSubProcess(HINSTANCE instance);
// The application object an engine sub-process with this command line runs with: a
// CAppRenderHandler for a renderer, none for any other kind.
KWBROWSERCORE_API std::shared_ptr<CAppRenderHandler> AppForSubProcess(const CEngineCommandLine& commandLine);

}  // namespace kwcore

// Exported beside the functions the loader looks up (KWBrowserCoreExports.h); no module of
// the system calls it, as the engine's loop is the Qt application's.
extern "C" KWBROWSERCORE_API void DoCefMessageLoop();
