// A stand-in client program for the updater's tests. It opens a top-level window titled as
// the client's main window ("青川终端", or SAMPLE_CLIENT_TITLE), which takes
// WM_CLIENT_DOWNFINISH from other processes, and records in "client-events.log" beside
// itself, one line each: "started <pid>", "window <pid>" and "message <pid> <msg> <wParam>
// <lParam>". With SAMPLE_CLIENT_WINDOW_AFTER naming a file, the window opens only once that
// file exists. It runs until it is ended.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "platform/win32.h"

namespace {

constexpr UINT kDownFinish = 0xC401;
std::string g_log;

void Record(const std::string& line) {
  std::string text = line + "\n";
  int fd = open(g_log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, text.data(), text.size()) < 0) {
  }
  close(fd);
}

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) {
    Record("message " + std::to_string(getpid()) + " " + std::to_string(msg) + " " + std::to_string(wParam) + " " +
           std::to_string(lParam));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void OpenWindow() {
  const char* title = std::getenv("SAMPLE_CLIENT_TITLE");
  std::wstring text = title ? win32::Utf8ToWide(title) : L"青川终端";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = L"SampleClientMainFrame";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, text.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ChangeWindowMessageFilterEx(hwnd, kDownFinish, MSGFLT_ALLOW, nullptr);
  Record("window " + std::to_string(getpid()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  WCHAR self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string path = win32::WideToUtf8(self);
  g_log = path.substr(0, path.find_last_of('/')) + "/client-events.log";
  Record("started " + std::to_string(getpid()));

  const char* after = std::getenv("SAMPLE_CLIENT_WINDOW_AFTER");
  if (!after) {
    OpenWindow();
    return app.exec();
  }
  QString trigger = QString::fromUtf8(after);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!QFile::exists(trigger)) return;
    poll.stop();
    OpenWindow();
  });
  poll.start(50);
  return app.exec();
}
