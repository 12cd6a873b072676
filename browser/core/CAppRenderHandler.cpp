/*
 * Adds a fixed set of engine switches before the engine parses its command line, registers the
 * page objects' script with a native handler once the script side starts, and tells processes
 * apart by their "type" switch.
 */
#include "CAppRenderHandler.h"

#include <QFile>

#include "CPageScriptBridge.h"
#include "CV8Handler.h"
#include "LogToChannel.h"
#include "PageFunctions.h"
#include "engine/CEngineCommandLine.h"

void CAppRenderHandler::OnBeforeCommandLineProcessing(const std::wstring&, CEngineCommandLine& commandLine) {
  static const wchar_t* const kSwitches[] = {L"disable-gpu",
                                             L"disable-gpu-compositing",
                                             L"enable-media-stream",
                                             L"enable-speech-input",
                                             L"disable-gpu-process-crash-limit",
                                             L"ignore-certificate-errors",
                                             L"enable-system-flash",
                                             L"disable-surfaces"};
  for (const wchar_t* name : kSwitches) commandLine.AppendSwitch(name);
}

void CAppRenderHandler::OnWebKitInitialized() {
  QFile text(QStringLiteral(":/kwbrowsercore/external.js"));
  // Without the resource nothing is registered: the failure is only logged.
  if (!text.open(QIODevice::ReadOnly)) {
    LogToChannel(kCoreChannel, L"The page objects' script cannot be read");
    return;
  }
  // shared_from_this needs a shared_ptr to own this application already, or it fails.
  auto handler = std::make_shared<CV8Handler>(shared_from_this());
  CPageScriptBridge::Instance().RegisterExtension(
      L"v8/external", kwcore::PageObjectsScript(QString::fromUtf8(text.readAll()).toStdWString()), handler,
      kwcore::PageFunctionNames());
}

int ProcessTypeOf(const CEngineCommandLine& commandLine) {
  if (!commandLine.HasSwitch(L"type")) return 0;
  // For example, "type=renderer" gives 1, "type=gpu-process" gives 3, and no switch at all gives
  // 0.
  return commandLine.GetSwitchValue(L"type") == L"renderer" ? 1 : 3;
}
