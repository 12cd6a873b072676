// The engine on Qt WebEngine: its start, its one disk profile, one pass of its loop and its
// end, in the calls the browser core makes of the engine. The Qt GUI thread is the engine's
// UI thread: every call here, and every page callback, runs on it.
//
//   CEngineCommandLine switches;                 // the engine application's switches
//   std::wstring why;
//   if (kwengine::Initialize({instance}, settings, switches, &why)) {
//     QWebEngineProfile* profile = kwengine::Profile();   // pages are made in it
//     ...
//     kwengine::Shutdown();                      // after every page in it is deleted
//   }
#pragma once

#include <QByteArray>

#include <string>

#include "CEngineCommandLine.h"
#include "EngineExport.h"
#include "EngineSettings.h"
#include "platform/win32/types.h"

class QWebEngineProfile;

namespace kwengine {

struct MainArgs {
  HINSTANCE instance = nullptr;
};

// The engine's sub-process entry. Qt WebEngine runs its own sub-process program, so no
// process of ours is ever an engine sub-process: always negative (go on as the program).
KWENGINE_API int ExecuteProcess(const MainArgs& args);
// Qt WebEngine takes the scale of each screen from Qt itself; nothing to switch on.
KWENGINE_API void EnableHighDPISupport();

// Starts the engine in this process: the switches and settings become Chromium flags, the
// disk profile is made with the settings' folders and languages, the engine log starts.
// Needs the Qt application: a QApplication made after Qt::AA_ShareOpenGLContexts was set,
// called on its thread; otherwise false with the reason in `failure`. Once per process:
// Chromium reads its flags only at its first start, so a start after a shutdown keeps them.
KWENGINE_API bool Initialize(const MainArgs& args, const EngineSettings& settings, const CEngineCommandLine& switches,
                             std::wstring* failure);
// Deletes the profile and stops the engine log. The pages of the profile must be gone.
KWENGINE_API void Shutdown();
// One pass of the Qt event loop.
KWENGINE_API void DoMessageLoopWork();
// The engine's profile while it runs, else nullptr.
KWENGINE_API QWebEngineProfile* Profile();

// The Chromium flags the start adds for these switches and settings: every switch in order,
// except "ignore-certificate-errors" (certificate errors are refused, never ignored); then
// "--lang" with the locale, and "--no-sandbox" when the settings ask for it.
KWENGINE_API QByteArray ChromiumFlagsFor(const CEngineCommandLine& switches, const EngineSettings& settings);

}  // namespace kwengine
