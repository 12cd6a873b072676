// Windows of other processes: found by class and title while hidden, named by their process,
// and reachable by posted messages they accepted (a post they refuse fails); dead processes'
// windows are forgotten.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "platform/win32/ui/window_directory.h"
#include "testsupport/qt/QtChildProcess.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"

namespace {

constexpr UINT kAccepted = 9999;
constexpr UINT kNotAccepted = 2027;
std::vector<MSG> g_received;

LRESULT CALLBACK ReceivingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) {
    g_received.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::string Utf8(const std::wstring& text) { return win32::WideToUtf8(text); }

// A hidden window of this process that keeps the messages it receives in g_received.
HWND MakeReceivingWindow(const std::wstring& cls, const std::wstring& title, DWORD exStyle = 0) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ReceivingProc;
  wc.lpszClassName = cls.c_str();
  RegisterClassExW(&wc);
  return CreateWindowExW(exStyle, cls.c_str(), title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// A second process finds the window by class and title and posts it one message; its exit code
// is 0 when the post succeeded, 2 when it failed.
int PostFromAnotherProcess(const std::wstring& cls, const std::wstring& title, UINT msg, int wParam) {
  testsupport::CQtChildProcess peer(testsupport::TestProgram("platform_ui_peer"),
                                    {"post", Utf8(cls), Utf8(title), std::to_string(msg), std::to_string(wParam)});
  EXPECT_EQ(peer.ReadLine(), "found " + std::to_string(getpid()));
  return peer.Wait();
}

TEST(OtherProcesses, ASecondProcessFindsAHiddenWindowAndPostsWhatItAccepted) {
  std::wstring cls = testsupport::UniqueName(L"UpdaterTestClass");
  std::wstring title = testsupport::UniqueName(L"d..apps.client~update~");
  HWND hwnd = MakeReceivingWindow(cls, title, WS_EX_TOOLWINDOW);
  ASSERT_TRUE(hwnd);
  ASSERT_FALSE(IsWindowVisible(hwnd));
  ASSERT_TRUE(ChangeWindowMessageFilterEx(hwnd, kAccepted, MSGFLT_ALLOW, nullptr));
  g_received.clear();

  // First a number the window did not accept, whose post fails, then one it did: only the
  // second arrives.
  EXPECT_EQ(PostFromAnotherProcess(cls, title, kNotAccepted, 1), 2);
  EXPECT_EQ(PostFromAnotherProcess(cls, title, kAccepted, 2), 0);
  ASSERT_TRUE(testsupport::PumpUntil([] { return !g_received.empty(); }));
  QApplication::processEvents();  // let anything else that came run too
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].message, kAccepted);
  EXPECT_EQ(g_received[0].wParam, 2u);
  EXPECT_EQ(g_received[0].hwnd, hwnd);
  DestroyWindow(hwnd);
}

// ChangeWindowMessageFilterEx changes one message of one window: MSGFLT_ALLOW and
// MSGFLT_DISALLOW tell in ExtStatus whether it already was so, MSGFLT_RESET forgets every
// message allowed; a bad action or structure size fails with ERROR_INVALID_PARAMETER, a window
// that does not exist with ERROR_INVALID_WINDOW_HANDLE.
TEST(OtherProcesses, TheMessageFilterAllowsDisallowsAndResetsPerWindow) {
  std::wstring cls = testsupport::UniqueName(L"FilterClass");
  std::wstring title = testsupport::UniqueName(L"filtered window");
  HWND hwnd = MakeReceivingWindow(cls, title);
  ASSERT_TRUE(hwnd);
  struct Step {
    UINT msg;
    DWORD action;
    DWORD status;
  };
  const Step steps[] = {
      {kAccepted, MSGFLT_ALLOW, MSGFLTINFO_NONE},
      {kAccepted, MSGFLT_ALLOW, MSGFLTINFO_ALREADYALLOWED_FORWND},
      {kAccepted, MSGFLT_DISALLOW, MSGFLTINFO_NONE},
      {kAccepted, MSGFLT_DISALLOW, MSGFLTINFO_ALREADYDISALLOWED_FORWND},
      {kNotAccepted, MSGFLT_ALLOW, MSGFLTINFO_NONE},
      {0, MSGFLT_RESET, MSGFLTINFO_NONE},
      {kNotAccepted, MSGFLT_DISALLOW, MSGFLTINFO_ALREADYDISALLOWED_FORWND},
      {kAccepted + 1, MSGFLT_ALLOW, MSGFLTINFO_NONE},
  };
  for (const Step& step : steps) {
    CHANGEFILTERSTRUCT info{sizeof info, 99};
    EXPECT_TRUE(ChangeWindowMessageFilterEx(hwnd, step.msg, step.action, &info)) << step.msg << " " << step.action;
    EXPECT_EQ(info.ExtStatus, step.status) << step.msg << " " << step.action;
  }
  CHANGEFILTERSTRUCT small{sizeof(DWORD), 0};
  EXPECT_FALSE(ChangeWindowMessageFilterEx(hwnd, kAccepted, MSGFLT_ALLOW, &small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ChangeWindowMessageFilterEx(hwnd, kAccepted, 3, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ChangeWindowMessageFilterEx(win32::IntToHandle(0x7ffffff0), kAccepted, MSGFLT_ALLOW, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  // From another process only the one message still allowed arrives, whatever came before it.
  g_received.clear();
  for (UINT msg : {kAccepted, kNotAccepted, kAccepted + 1})
    EXPECT_EQ(PostFromAnotherProcess(cls, title, msg, 3), msg == kAccepted + 1 ? 0 : 2) << msg;
  ASSERT_TRUE(testsupport::PumpUntil([] { return !g_received.empty(); }));
  QApplication::processEvents();
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].message, kAccepted + 1);
  DestroyWindow(hwnd);
}

TEST(OtherProcesses, PostsToAnotherProcessArriveOnlyWhenAccepted) {
  std::wstring cls = testsupport::UniqueName(L"PeerClass");
  std::wstring title = testsupport::UniqueName(L"peer window");
  testsupport::CQtChildProcess peer(testsupport::TestProgram("platform_ui_peer"),
                                    {"serve", Utf8(cls), Utf8(title), "0x599"});
  std::string ready = peer.ReadLine();
  ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
  HWND hwnd = FindWindowW(cls.c_str(), title.c_str());
  ASSERT_EQ(win32::HandleToInt(hwnd), std::stoi(ready.substr(6)));
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(hwnd, &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(peer.Pid()));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(IsWindow(hwnd));

  SetLastError(0);
  EXPECT_FALSE(PostMessageW(hwnd, 0x598, 5, 6));  // refused by the window's filter
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(PostMessageW(hwnd, 0x599, 7, 8));
  EXPECT_EQ(peer.ReadLine(), "got 1433 7 8");
  EXPECT_EQ(peer.Wait(), 0);
}

TEST(OtherProcesses, TheDirectoryForgetsWindowsOfProcessesThatDied) {
  std::wstring cls = testsupport::UniqueName(L"DyingClass");
  std::wstring title = testsupport::UniqueName(L"dying window");
  testsupport::CQtChildProcess peer(testsupport::TestProgram("platform_ui_peer"),
                                    {"serve", Utf8(cls), Utf8(title), "0x599"});
  ASSERT_EQ(peer.ReadLine().rfind("ready ", 0), 0u);
  HWND hwnd = FindWindowW(cls.c_str(), title.c_str());
  ASSERT_TRUE(hwnd);
  peer.Kill();  // no chance to clean up after itself
  peer.Wait();
  EXPECT_EQ(FindWindowW(cls.c_str(), title.c_str()), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), 0u);
  EXPECT_FALSE(PostMessageW(hwnd, 0x599, 0, 0));
}

// Readers take a process whose lock file they can lock for dead and delete its files; a process
// that has only just started is alive all the same, and stays in the directory.
TEST(OtherProcesses, AProcessStartingWhileOthersReadTheDirectoryStaysInIt) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i)
    readers.emplace_back([&stop] {
      while (!stop) win32::ui::CWindowDirectory::Instance().OtherProcessesWindows();
    });
  for (int start = 0; start < 30; ++start) {
    SCOPED_TRACE(start);
    std::wstring cls = testsupport::UniqueName(L"StartingClass");
    testsupport::CQtChildProcess peer(testsupport::TestProgram("platform_ui_peer"),
                                      {"serve", Utf8(cls), "starting", "0x599"});
    ASSERT_EQ(peer.ReadLine().rfind("ready ", 0), 0u);
    HWND hwnd = FindWindowW(cls.c_str(), L"starting");
    EXPECT_TRUE(hwnd);
    EXPECT_TRUE(PostMessageW(hwnd, 0x599, 0, 0));
    if (!hwnd) peer.Kill();
    EXPECT_EQ(peer.Wait(), hwnd ? 0 : 128 + SIGKILL);
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
}

// A message crosses processes as one datagram of a fixed size; a longer datagram, which the
// socket hands over cut to that size, is no message and is dropped.
TEST(OtherProcesses, AnOversizeDatagramIsDroppedNotReadCutShort) {
  HWND hwnd = MakeReceivingWindow(testsupport::UniqueName(L"DatagramClass"), L"datagrams");
  ASSERT_TRUE(hwnd);
  ASSERT_TRUE(ChangeWindowMessageFilterEx(hwnd, kAccepted, MSGFLT_ALLOW, nullptr));
  g_received.clear();

  // The message layout: magic, window, number, reserved, wParam, lParam.
  struct Datagram {
    uint32_t magic, hwnd, msg, reserved;
    uint64_t wParam;
    int64_t lParam;
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = win32::ui::CWindowDirectory::Instance().SocketPath(getpid());
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  for (auto [wParam, extra] : {std::pair<uint64_t, size_t>{1, 8}, {2, 0}}) {
    std::vector<char> bytes(sizeof(Datagram) + extra, 'x');
    const Datagram d{0x57494E4D, static_cast<uint32_t>(win32::HandleToInt(hwnd)), kAccepted, 0, wParam, 0};
    std::memcpy(bytes.data(), &d, sizeof d);
    ASSERT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
              static_cast<ssize_t>(bytes.size()));
  }
  close(fd);
  ASSERT_TRUE(testsupport::PumpUntil([] { return !g_received.empty(); }));
  QApplication::processEvents();
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].wParam, 2u);
  DestroyWindow(hwnd);
}

}  // namespace
