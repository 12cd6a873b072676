// A client program of the browser loader, linked with KWBrowserLoader.dll and run by the tests
// from temporary installations, under any name (also KWWeb.exe) and with the working folder
// the test chooses. It runs its commands in order, one answer per line:
//   start           -> "new=<IsUseNewCefCore> core=<0|1: a core is loaded> cwd=<current folder>"
//   init            -> "InitializeBrowserEngine=<n>"
//   exports         -> the other seven forwarders, "<name>=<result>" ("<name>" for none)
//   manager         -> a CChromeWndManager: "bound=<0|1>", its thirteen forwarders, then deleted
//   recreate        -> a manager asked for a second window object, then deleted
//   manager-init    -> a manager made before InitializeBrowserEngine, used after it, deleted
//   threads         -> eight threads call GetInstance at once: "instances=<distinct answers>"
//   mapped <path>   -> "mapped=<0|1>": whether that library is loaded in the process
// The arguments it passes are fixed and distinct, so that a test can find them in the core's
// records.
#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "KWBrowserLoader.h"
#include "platform/win32.h"

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x5150);
HWND const kCookieTarget = reinterpret_cast<HWND>(0x4711);
HWND const kParent = reinterpret_cast<HWND>(0x2024);

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Utf8(const wchar_t* text) { return text ? win32::WideToUtf8(text) : "null"; }

std::string CurrentFolder() {
  wchar_t folder[4096] = {};
  return GetCurrentDirectoryW(4096, folder) ? win32::WideToUtf8(folder) : "?";
}

void Start() {
  CKWBrowserLoader* loader = CKWBrowserLoader::GetInstance();
  Print("new=" + std::to_string(loader->IsUseNewCefCore()) + " core=" + (loader->GetWebCefCoreDll() ? "1" : "0") +
        " cwd=" + CurrentFolder());
}

void Init() {
  Print("InitializeBrowserEngine=" +
        std::to_string(CKWBrowserLoader::GetInstance()->InitializeBrowserEngine(kInstance)));
}

void Exports() {
  CKWBrowserLoader* loader = CKWBrowserLoader::GetInstance();
  loader->ShutdownBrowserEngine();
  Print("ShutdownBrowserEngine");
  Print("ExcuteCefSubProcess=" + std::to_string(loader->ExcuteCefSubProcess(kInstance)));
  Print("SetGlobalCookie=" + std::to_string(loader->SetGlobalCookie(L"set.example", L"名", L"value 1")));
  Print("DeleteGlobalCookie=" + std::to_string(loader->DeleteGlobalCookie(L"delete.example", L"gone")));
  Print("GetGlobalCookie=" + std::to_string(loader->GetGlobalCookie(L"get.example", L"a;b", kCookieTarget)));
  Print(std::string("TryCloseCef=") + (loader->TryCloseCef() ? "true" : "false"));
  Print("GetLiveBrowserCount=" + std::to_string(loader->GetLiveBrowserCount()));
}

void UseManager(CChromeWndManager& manager) {
  Print(std::string("bound=") + (manager.GetChromeWndInterface() ? "1" : "0"));
  Print("HasBrowserCreated=" + std::to_string(manager.HasBrowserCreated()));
  Print("SafeClose=" + std::to_string(manager.SafeClose()));
  manager.ReloadPage();
  Print("ReloadPage");
  manager.StopLoadPage();
  Print("StopLoadPage");
  CefCustomizedSetting setting{false};
  Print("LoadURL=" + std::to_string(manager.LoadURL(L"https://host.example/page?中文", &setting)));
  Print("GetCurrentURL=" + Utf8(manager.GetCurrentURL()));
  manager.GoBack();
  Print("GoBack");
  manager.CallWebJavascriptFunction(17, L"onHost", L"arg 1");
  Print("CallWebJavascriptFunction");
  manager.SetRelatedContainerID(0xC0FFEE);
  Print("SetRelatedContainerID");
  Print("GetRelatedContainerID=" + std::to_string(manager.GetRelatedContainerID()));
  Print("GetBrowserID=" + std::to_string(manager.GetBrowserID()));
  manager.SetParentHandle(kParent);
  Print("SetParentHandle");
  Print("LoadFailedURL=" + std::to_string(manager.LoadFailedURL()));
}

void Manager() {
  auto* manager = new CChromeWndManager;
  UseManager(*manager);
  delete manager;
  Print("deleted");
}

void Recreate() {
  auto* manager = new CChromeWndManager;
  manager->CreateCChromeWnd();
  Print(std::string("bound=") + (manager->GetChromeWndInterface() ? "1" : "0"));
  delete manager;
  Print("deleted");
}

void ManagerAcrossInit() {
  auto* manager = new CChromeWndManager;
  Init();
  Print("GetBrowserID=" + std::to_string(manager->GetBrowserID()));
  delete manager;
  Print("deleted");
}

void Threads() {
  std::vector<CKWBrowserLoader*> answers(8);
  std::vector<std::thread> threads;
  std::atomic<int> waiting{static_cast<int>(answers.size())};
  for (auto& answer : answers)
    threads.emplace_back([&waiting, &answer] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();  // all ask at once
      answer = CKWBrowserLoader::GetInstance();
    });
  for (std::thread& thread : threads) thread.join();
  Print("instances=" + std::to_string(std::set<CKWBrowserLoader*>(answers.begin(), answers.end()).size()));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string command = argv[i];
    if (command == "start") {
      Start();
    } else if (command == "init") {
      Init();
    } else if (command == "exports") {
      Exports();
    } else if (command == "manager") {
      Manager();
    } else if (command == "recreate") {
      Recreate();
    } else if (command == "manager-init") {
      ManagerAcrossInit();
    } else if (command == "threads") {
      Threads();
    } else if (command == "mapped" && i + 1 < argc) {
      Print(std::string("mapped=") + (GetModuleHandleW(win32::Utf8ToWide(argv[++i]).c_str()) ? "1" : "0"));
    } else {
      std::fprintf(stderr, "unknown command %s\n", command.c_str());
      return 2;
    }
  }
  return 0;
}
