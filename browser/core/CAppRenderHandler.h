// The engine application of KWBrowserCore. Before the engine starts it adds the core's
// switches to the engine's flags; when the engine's script side starts it registers the page
// objects "v8/external" with their native side (CV8Handler). Held by shared references: the
// start holds one for its call, the engine keeps its own while it runs.
#pragma once

#include <memory>
#include <string>

#include "KWBrowserCoreExport.h"

class CEngineCommandLine;

class KWBROWSERCORE_API CAppRenderHandler : public std::enable_shared_from_this<CAppRenderHandler> {
 public:
  // Appends, in this order and without values, whatever the process type: "disable-gpu",
  // "disable-gpu-compositing", "enable-media-stream", "enable-speech-input",
  // "disable-gpu-process-crash-limit", "ignore-certificate-errors", "enable-system-flash",
  // "disable-surfaces". (The engine refuses to pass on the certificate switch.)
  void OnBeforeCommandLineProcessing(const std::wstring& processType, CEngineCommandLine& commandLine);
  // Registers the page objects with a new CV8Handler that holds this application.
  void OnWebKitInitialized();
};

// The kind of engine process a command line starts: 0 without a "type" switch (the browser
// process), 1 for the type exactly "renderer" (compared case-sensitively), 3 for any other.
KWBROWSERCORE_API int ProcessTypeOf(const CEngineCommandLine& commandLine);
