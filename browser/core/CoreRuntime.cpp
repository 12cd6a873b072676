#include "CoreRuntime.h"

#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWidget>

#include <unistd.h>

#include <vector>

#include "CAppRenderHandler.h"
#include "CCookieMirror.h"
#include "CEngineBrowser.h"
#include "CKWWebPage.h"
#include "CPageScriptBridge.h"
#include "CoreFolders.h"
#include "CoreModule.h"
#include "LogToChannel.h"
#include "MiscKit.h"
#include "engine/CEngineCommandLine.h"
#include "engine/EngineRuntime.h"
#include "platform/win32/command_line.h"

namespace kwcore {
namespace {

bool s_engineStarted = false;
// The engine's own reference to its application, held while it runs.
std::shared_ptr<CAppRenderHandler> s_engineApp;

// Views first, then the pages still alive: a page may belong to its view.
void DeleteViewsAndPages() {
  std::vector<QPointer<CKWWebPage>> pages;
  for (CKWWebPage* page : CKWWebPage::LivePages()) pages.emplace_back(page);
  for (const QPointer<CKWWebPage>& page : pages)
    if (page && page->view()) delete page->view();
  for (const QPointer<CKWWebPage>& page : pages) delete page.data();
}

}  // namespace

int StartBrowserEngine(HINSTANCE instance) {
  if (s_engineStarted) {
    LogToChannel(kCoreChannel, L"The browser engine runs already");
    return 1;
  }
  auto app = std::make_shared<CAppRenderHandler>();
  const kwengine::MainArgs args{instance};
  if (kwengine::ExecuteProcess(args) >= 0) return 0;  // a sub-process that has run to its end
  if (QZDPI::IsSystemAware()) kwengine::EnableHighDPISupport();

  const EngineSettings settings = EngineSettingsFor(CoreFolder(), geteuid() == 0);
  // The application's switches join the engine's flags before the profile exists.
  CEngineCommandLine switches;
  app->OnBeforeCommandLineProcessing(std::wstring(), switches);
  std::wstring failure;
  if (!kwengine::Initialize(args, settings, switches, &failure)) {
    LogToChannel(kCoreChannel, L"The browser engine did not start: %s", failure.c_str());
    return 0;
  }
  app->OnWebKitInitialized();
  CPageScriptBridge::Instance().InstallInto(kwengine::Profile());
  CCookieMirror::Instance().Attach(kwengine::Profile());
  // A local page (the table export's, which holds a page's table as it came) reads no other
  // local file.
  kwengine::Profile()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  // The engine hands an address of a scheme it does not load to the desktop's URL opener only
  // after a click, and asks the page first (CKWWebPage refuses all but a clicked mailto:).
  kwengine::Profile()->settings()->setUnknownUrlSchemePolicy(
      QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
  s_engineApp = app;
  s_engineStarted = true;
  LogToChannel(kCoreChannel, L"The browser engine started: cache %s, storage %s, log %s", settings.cache_path.c_str(),
               settings.user_data_path.c_str(), settings.log_file.c_str());
  return 1;
}

void StopBrowserEngine() {
  if (!s_engineStarted) return;
  s_engineStarted = false;
  CEngineBrowser::CloseAllBrowsers();  // each browser's client hears its close
  DeleteViewsAndPages();
  CPageScriptBridge::Instance().Clear();
  CCookieMirror::Instance().Detach();
  kwengine::Shutdown();
  s_engineApp.reset();
  LogToChannel(kCoreChannel, L"The browser engine has shut down");
}

void RunEngineLoopOnce() {
  if (s_engineStarted) kwengine::DoMessageLoopWork();
}

std::shared_ptr<CAppRenderHandler> AppForSubProcess(const CEngineCommandLine& commandLine) {
  return ProcessTypeOf(commandLine) == 1 ? std::make_shared<CAppRenderHandler>() : nullptr;
}

int RunEngineSubProcess(HINSTANCE instance) {
  CEngineCommandLine commandLine;
  commandLine.InitFromString(GetCommandLineW());
  // A renderer would run with the application object; Qt WebEngine runs its own renderers,
  // so the engine returns at once, whatever the type.
  std::shared_ptr<CAppRenderHandler> app = AppForSubProcess(commandLine);
  return kwengine::ExecuteProcess(kwengine::MainArgs{instance});
}

}  // namespace kwcore
