// A program that reaches the core as the loader does: it loads NewCefEngine\libcef.dll and
// NewCefEngine\KWBrowserCore.dll of its folder at run time and calls the engine functions
// by their exported names. The first argument says what the program has made before:
//   none        no Qt application
//   unshared    a Qt application made without Qt::AA_ShareOpenGLContexts
//   shell       the Qt application as a shell makes it (AfxEnsureQtApplication)
// It prints one "name=value" line per result.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "platform/mfc/win_app.h"
#include "platform/win32.h"

namespace {

template <typename Function>
Function Export(HMODULE core, const char* name) {
  // Through a plain function pointer type, as a loader's lookup casts the address.
  auto function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(core, name)));
  if (!function) std::printf("missing=%s\n", name);
  return function;
}

}  // namespace

int main(int argc, char** argv) {
  const char* made = argc > 1 ? argv[1] : "none";
  if (std::strcmp(made, "unshared") == 0) {
    new QApplication(argc, argv);
  } else if (std::strcmp(made, "shell") == 0) {
    AfxEnsureQtApplication(argc, argv);
  }
  if (!LoadLibraryW(L"NewCefEngine\\libcef.dll")) return 2;
  HMODULE core = LoadLibraryW(L"NewCefEngine\\KWBrowserCore.dll");
  if (!core) return 3;
  auto initialize = Export<int (*)(HINSTANCE)>(core, "InitializeBrowserEngine");
  auto shutdown = Export<void (*)()>(core, "ShutdownBrowserEngine");
  auto loopOnce = Export<void (*)()>(core, "DoCefMessageLoop");
  auto count = Export<int (*)()>(core, "GetLiveBrowserCount");
  auto tryClose = Export<bool (*)()>(core, "TryCloseCef");
  auto subProcess = Export<int (*)(HINSTANCE)>(core, "ExcuteCefSubProcess");
  if (!initialize || !shutdown || !loopOnce || !count || !tryClose || !subProcess) return 4;

  shutdown();  // before any start
  loopOnce();
  std::printf("initialize=%d\n", initialize(GetModuleHandleW(nullptr)));
  loopOnce();
  std::printf("count=%d\n", count());
  std::printf("tryclose=%d\n", tryClose() ? 1 : 0);
  std::printf("subprocess=%d\n", subProcess(GetModuleHandleW(nullptr)));
  shutdown();
  shutdown();
  std::fflush(stdout);
  // As a shell's main ends: the application's end stops the engine's threads before exit().
  AfxEndQtApplication();
  return 0;
}
