#include "ui_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>

#include <gtest/gtest.h>

extern char** environ;

namespace uitest {

namespace {

// One Qt application for the whole test program, with a fixed font for stable pixels.
class CQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    m_app = new QApplication(argc, argv);
    QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
  }

 private:
  QApplication* m_app = nullptr;
};

const auto* const s_env = ::testing::AddGlobalTestEnvironment(new CQtEnvironment);

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > seconds * 1000LL) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    usleep(2000);
  }
  return true;
}

CChildProcess::CChildProcess(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  m_out = fds[0];
}

CChildProcess::~CChildProcess() {
  if (m_pid > 0 && !m_waited) {
    Kill();
    Wait();
  }
  if (m_out >= 0) close(m_out);
}

std::string CChildProcess::ReadLine(int seconds) {
  std::string line;
  PumpUntil(
      [&] {
        size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
          line = m_buffer.substr(0, end);
          m_buffer.erase(0, end + 1);
          return true;
        }
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
        char chunk[256];
        ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0) return true;  // end of output
        m_buffer.append(chunk, static_cast<size_t>(n));
        return false;
      },
      seconds);
  return line;
}

void CChildProcess::Kill() {
  if (m_pid > 0 && !m_waited) kill(m_pid, SIGKILL);
}

int CChildProcess::Wait() {
  if (m_pid > 0 && !m_waited) {
    waitpid(m_pid, &m_status, 0);
    m_waited = true;
  }
  return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

std::string TestProgram(const char* name) { return std::string(SUITE_TEST_BIN_DIR) + "/" + name; }

std::wstring UniqueName(const wchar_t* base) { return std::wstring(base) + L"-" + std::to_wstring(getpid()); }

}  // namespace uitest
