// A second process for the window tests.
//   peer serve <class> <title> <accepted message>
//       makes a hidden window that accepts one message number from other processes, prints
//       "ready <hwnd>", then prints "got <msg> <wParam> <lParam>" for every message from
//       WM_USER up that reaches it, and ends after the accepted one.
//   peer post <class> <title> <message> <wParam>
//       finds the window, prints "found <pid>", posts the message and ends.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32.h"

namespace {

UINT g_accepted = 0;

LRESULT CALLBACK ServeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) {
    std::printf("got %u %lu %ld\n", msg, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
    std::fflush(stdout);
    if (msg == g_accepted) QApplication::exit(0);
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::wstring Wide(const char* text) { return win32::Utf8ToWide(text); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 5 && std::string(argv[1]) == "serve") {
    std::wstring cls = Wide(argv[2]);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ServeProc;
    wc.lpszClassName = cls.c_str();
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, cls.c_str(), Wide(argv[3]).c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                nullptr);
    g_accepted = static_cast<UINT>(std::strtoul(argv[4], nullptr, 0));
    ChangeWindowMessageFilterEx(hwnd, g_accepted, MSGFLT_ALLOW, nullptr);
    std::printf("ready %d\n", win32::HandleToInt(hwnd));
    std::fflush(stdout);
    int code = app.exec();
    DestroyWindow(hwnd);  // its widget goes at the next deferred deletion
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
  }
  if (argc == 6 && std::string(argv[1]) == "post") {
    HWND hwnd = FindWindowW(Wide(argv[2]).c_str(), Wide(argv[3]).c_str());
    if (!hwnd) {
      std::printf("not found\n");
      return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    std::printf("found %lu\n", static_cast<unsigned long>(pid));
    std::fflush(stdout);
    UINT msg = static_cast<UINT>(std::strtoul(argv[4], nullptr, 0));
    return PostMessageW(hwnd, msg, std::strtoul(argv[5], nullptr, 0), 0) ? 0 : 2;
  }
  std::fprintf(stderr, "usage: peer serve|post ...\n");
  return 64;
}
