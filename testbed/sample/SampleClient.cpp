// The sample client: a stand-in for the quotes and trade clients in sample installations, for
// the updater's and the data reset tool's tests and demos. Like the real client it opens a
// top-level window titled as the client's main window ("青川终端", or SAMPLE_CLIENT_TITLE) that
// takes WM_CLIENT_DOWNFINISH from other processes. Where the installation has the shells'
// config\app_cfg.xml it also keeps one instance through ClientInstanceMutex (named by
// /root/app/object_name) and works with a file of its "data" folder, which it keeps open.
//
// It records what happens in "client-events.log" beside itself, one line each: "started <pid>",
// "refused <pid>" (another instance holds the mutex; it then ends with 1), "splash <pid>",
// "window <pid>" and "message <pid> <msg> <wParam> <lParam>". With SAMPLE_CLIENT_WINDOW_AFTER
// naming a file, the window opens only once that file exists; with SAMPLE_CLIENT_SPLASH set, a
// splash of the same title that takes no message from other processes is open from the start,
// as the quotes client's is. It runs until it is ended.
#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdlib>
#include <pugixml.hpp>
#include <string>

#include "platform/win32.h"

namespace {

constexpr UINT kDownFinish = 0xC401;
std::wstring g_folder;

void Record(const std::string& line) {
  const std::string text = line + "\n";
  HANDLE log = CreateFileW((g_folder + L"\\client-events.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(log);
}

std::string Event(const char* what) { return std::string(what) + " " + std::to_string(GetCurrentProcessId()); }

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) {
    Record(Event("message") + " " + std::to_string(msg) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND OpenTitledWindow(LPCWSTR className, DWORD style) {
  const char* title = std::getenv("SAMPLE_CLIENT_TITLE");
  const std::wstring text = title ? win32::Utf8ToWide(title) : L"青川终端";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = className;
  RegisterClassExW(&wc);
  return CreateWindowExW(0, className, text.c_str(), style, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
}

void OpenWindow() {
  HWND hwnd = OpenTitledWindow(L"SampleClientMainFrame", WS_OVERLAPPEDWINDOW);
  ChangeWindowMessageFilterEx(hwnd, kDownFinish, MSGFLT_ALLOW, nullptr);
  Record(Event("window"));
}

// The client's single instance and its data, as the shells keep them. false: another instance
// of this client runs.
bool TakeInstanceAndData() {
  pugi::xml_document settings;
  if (!settings.load_file(win32::ToNativePath(g_folder + L"\\config\\app_cfg.xml").c_str())) return true;
  const std::wstring name = win32::Utf8ToWide(settings.child("root").child("app").child("object_name").text().get());
  if (!name.empty()) {
    HANDLE instance = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!instance || GetLastError() == ERROR_ALREADY_EXISTS) return false;
  }
  CreateDirectoryW((g_folder + L"\\data").c_str(), nullptr);
  // Held open for the life of the process, as the real client holds its data files.
  return CreateFileW((g_folder + L"\\data\\quotes.dat").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr) != INVALID_HANDLE_VALUE;
}

}  // namespace

int main(int argc, char** argv) {
  WCHAR self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  PathRemoveFileSpecW(self);
  g_folder = self;
  if (!TakeInstanceAndData()) {
    Record(Event("refused"));
    return 1;
  }
  QApplication app(argc, argv);
  Record(Event("started"));
  if (std::getenv("SAMPLE_CLIENT_SPLASH") && OpenTitledWindow(L"SampleClientSplash", WS_POPUP | WS_VISIBLE))
    Record(Event("splash"));

  const char* after = std::getenv("SAMPLE_CLIENT_WINDOW_AFTER");
  if (!after) {
    OpenWindow();
    return app.exec();
  }
  const QString trigger = QString::fromUtf8(after);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!QFile::exists(trigger)) return;
    poll.stop();
    OpenWindow();
  });
  poll.start(50);
  return app.exec();
}
