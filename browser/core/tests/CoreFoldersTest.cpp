// Where the engine's files go for a core folder, and which engine process a command line
// starts.
#include <gtest/gtest.h>

#include "CAppRenderHandler.h"
#include "CoreFolders.h"
#include "CoreRuntime.h"
#include "engine/CEngineCommandLine.h"
#include "engine/EngineRuntime.h"
#include "platform/win32/text.h"

namespace {

// Each row's core folder loses a trailing "NewCefEngine" folder, under either separator, to give
// the program folder. For example, "C:\P\NewCefEngine\" gives "C:\P\". A differently cased name or
// a bare "NewCefEngine\" is returned unchanged.
TEST(CoreFolders, EngineFilesLieBelowTheCoreFolderAndTheLogBelowTheProgramFolder) {
  const struct {
    const wchar_t* coreFolder;
    const wchar_t* applicationFolder;
  } cases[] = {
      {L"C:\\P\\NewCefEngine\\", L"C:\\P\\"},                // the installation's layout
      {L"/opt/p/NewCefEngine/", L"/opt/p/"},                 // either separator
      {L"C:\\P\\newcefengine\\", L"C:\\P\\newcefengine\\"},  // another letter case is another folder
      {L"C:\\P\\", L"C:\\P\\"},                              // a core without its own folder
      {L"NewCefEngine\\", L"NewCefEngine\\"},                // nothing above the ending: kept
  };
  for (const auto& c : cases) {
    const std::wstring core = c.coreFolder, application = c.applicationFolder;
    EXPECT_EQ(kwcore::ApplicationFolderOf(core), application) << win32::WideToUtf8(core);
    // The engine paths are the core folder followed by fixed backslash parts, even for a "/opt/p/"
    // core. Only the log file hangs off the program folder instead.
    const EngineSettings settings = kwcore::EngineSettingsFor(core, false);
    EXPECT_EQ(settings.browser_subprocess_path, core + L"KWWeb.exe");
    EXPECT_EQ(settings.cache_path, core + L"KWWeb\\Cache");
    EXPECT_EQ(settings.user_data_path, core + L"KWWeb\\UserData");
    EXPECT_EQ(settings.resources_dir_path, core + L"KWWeb\\Res");
    EXPECT_EQ(settings.locales_dir_path, core + L"KWWeb\\Locales");
    EXPECT_EQ(settings.log_file, application + L"Logs\\cef_debug.log");
    EXPECT_EQ(settings.locale, L"zh-CN");
    EXPECT_EQ(settings.accept_language_list, L"zh-CN");
    EXPECT_EQ(settings.log_severity, 3);
    EXPECT_EQ(settings.multi_threaded_message_loop, 1);
  }
  // No 260-character limit: a long folder keeps every character.
  const std::wstring deep = L"C:\\" + std::wstring(300, L'd') + L"\\NewCefEngine\\";
  // The 300-character folder would overflow a MAX_PATH buffer, so this checks that the log path is
  // built as a whole wide string.
  EXPECT_EQ(kwcore::EngineSettingsFor(deep, false).log_file,
            L"C:\\" + std::wstring(300, L'd') + L"\\Logs\\cef_debug.log");

  // The core folder is the module path cut just after its last separator, of either kind.
  EXPECT_EQ(kwcore::CoreFolderOfModulePath(L"C:\\P\\NewCefEngine\\KWBrowserCore.dll"), L"C:\\P\\NewCefEngine\\");
  EXPECT_EQ(kwcore::CoreFolderOfModulePath(L"/p/NewCefEngine/KWBrowserCore.dll"), L"/p/NewCefEngine/");
  // The sandbox is off only where Chromium cannot run one.
  EXPECT_EQ(kwcore::EngineSettingsFor(L"C:\\P\\", true).no_sandbox, 1);
  EXPECT_EQ(kwcore::EngineSettingsFor(L"C:\\P\\", false).no_sandbox, 0);
}

// ProcessTypeOf reads the value of "--type". An exact "renderer" gives 1, and any other value
// gives 3, an empty one included. No switch gives 0, and so does a "--type" that follows "--".
// Only a type of 1 gets an application object from AppForSubProcess.
TEST(ProcessType, OnlyARendererRunsWithTheApplicationObject) {
  const struct {
    const wchar_t* commandLine;
    int type;
  } cases[] = {
      {L"KWWeb.exe --type=renderer --lang=zh-CN", 1},
      {L"KWWeb.exe --type=Renderer", 3},  // compared case-sensitively
      {L"KWWeb.exe --type=gpu-process", 3},
      {L"KWWeb.exe --type=", 3},
      {L"KWWeb.exe --lang=zh-CN", 0},                               // no type: the browser process
      {L"\"C:\\Program Files\\KWWeb.exe\" -- --type=renderer", 0},  // after "--" nothing is a switch
  };
  for (const auto& c : cases) {
    CEngineCommandLine commandLine;
    commandLine.InitFromString(c.commandLine);
    EXPECT_EQ(ProcessTypeOf(commandLine), c.type) << win32::WideToUtf8(c.commandLine);
    EXPECT_EQ(kwcore::AppForSubProcess(commandLine) != nullptr, c.type == 1) << win32::WideToUtf8(c.commandLine);
  }
}

// The handler's switches follow the existing "js-flags" in the order it appends them, so the
// expected list also pins that order.
TEST(ProcessType, TheApplicationAddsItsSwitchesInOrderAndTheEngineDropsTheCertificateOne) {
  CEngineCommandLine switches;
  switches.AppendSwitchWithValue(L"js-flags", L"--expose-gc");
  CAppRenderHandler().OnBeforeCommandLineProcessing(L"renderer", switches);
  std::vector<std::wstring> names;
  for (const auto& entry : switches.GetSwitches()) names.push_back(entry.first);
  EXPECT_EQ(names,
            (std::vector<std::wstring>{L"js-flags", L"disable-gpu", L"disable-gpu-compositing", L"enable-media-stream",
                                       L"enable-speech-input", L"disable-gpu-process-crash-limit",
                                       L"ignore-certificate-errors", L"enable-system-flash", L"disable-surfaces"}));
  EngineSettings settings;
  settings.locale = L"zh-CN";
  // ChromiumFlagsFor writes each switch as "--name" or "--name=value", joined by spaces. It leaves
  // out ignore-certificate-errors and ends with "--lang=" plus the settings' locale.
  EXPECT_EQ(kwengine::ChromiumFlagsFor(switches, settings).toStdString(),
            "--js-flags=--expose-gc --disable-gpu --disable-gpu-compositing --enable-media-stream "
            "--enable-speech-input --disable-gpu-process-crash-limit --enable-system-flash --disable-surfaces "
            "--lang=zh-CN");
  // The same switches with no_sandbox set must add " --no-sandbox", so only that field of the
  // settings changes here.
  settings.no_sandbox = 1;
  EXPECT_NE(kwengine::ChromiumFlagsFor(switches, settings).toStdString().find(" --no-sandbox"), std::string::npos);
}

}  // namespace
