// on-xvfb: runs a program on a virtual display of its own, for CTest registrations and for
// tests that start children on a display.
//
//   on-xvfb [--screen 1280x1024x24] [--dpi 144] [--window-manager] -- program [args...]
//
// The X server chooses a free display itself (-displayfd): launchers started at once never
// pick the same one, as wrappers that look for free lock files first can. The program gets
// that DISPLAY, Qt's xcb platform and no authority file (the server has none, and nothing is
// written into the working folder); with --window-manager, twm has taken the screen before the
// program starts.
// Both end with the program. The exit code is the program's (128 + the signal that ended it),
// or 2 when the display or its window manager could not be had.
#include <X11/Xlib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/WaitUntil.h"
#include "testsupport/Xvfb.h"

namespace {

using testsupport::CChildProcess;

constexpr int kNoDisplay = 2;
// The program runs as long as its caller lets it: CTest's timeout or the test's own limit ends
// a program that hangs, and this launcher with it.
constexpr std::chrono::hours kProgramLimit(24);

struct Request {
  testsupport::XvfbScreen screen;
  std::vector<std::string> program;
};

std::optional<Request> ParseArguments(int argc, char** argv) {
  Request request;
  int i = 1;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--screen" && hasValue) {
      request.screen.screen = argv[++i];
    } else if (option == "--dpi" && hasValue) {
      request.screen.dpi = std::atoi(argv[++i]);
      if (request.screen.dpi <= 0) return std::nullopt;
    } else if (option == "--window-manager") {
      request.screen.windowManager = true;
    } else {
      return std::nullopt;
    }
  }
  for (++i; i < argc; ++i) request.program.push_back(argv[i]);
  if (request.program.empty()) return std::nullopt;
  return request;
}

// A signal that asks the launcher to end reaches the program; the display ends after it.
std::atomic<pid_t> s_program{0};
std::atomic<int> s_stopSignal{0};

void ForwardStop(int signal) {
  s_stopSignal = signal;
  const pid_t program = s_program;
  if (program > 0) kill(program, signal);
}

void ForwardStopSignals() {
  struct sigaction action {};
  action.sa_handler = ForwardStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Whether a client of the display redirects the root window's children: a window manager has
// taken the screen. Asked, never tried: selecting the redirect ourselves would refuse it to twm.
bool WindowManagerRuns(Display* display) {
  XWindowAttributes root{};
  return XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
         (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// twm started on `display`, once it has taken the screen; nothing when it could not.
std::unique_ptr<CChildProcess> StartWindowManager(const std::string& display) {
  const std::string twm = testsupport::FindOnPath("twm");
  if (twm.empty()) {
    std::fprintf(stderr, "on-xvfb: twm is not installed (scripts/install-deps)\n");
    return nullptr;
  }
  testsupport::ChildOptions options = testsupport::Quiet({});
  options.environment["DISPLAY"] = display;
  // In a UTF-8 locale twm asks for a font set of helvetica fonts, which a bare Xvfb lacks, and
  // ends at once; in the C locale it takes the server's built-in "fixed".
  options.environment["LC_ALL"] = "C";
  options.unsetEnvironment = {"XAUTHORITY"};
  auto manager = std::make_unique<CChildProcess>(twm, std::vector<std::string>{}, options);
  Display* connection = XOpenDisplay(display.c_str());
  const bool ready = connection && testsupport::WaitUntil([&] {
                       return WindowManagerRuns(connection) || !manager->Running() || s_stopSignal != 0;
                     }) &&
                     WindowManagerRuns(connection);
  if (connection) XCloseDisplay(connection);
  if (ready) return manager;
  std::fprintf(stderr, "on-xvfb: twm did not take the display %s\n", display.c_str());
  return nullptr;
}

int RunProgram(const std::vector<std::string>& program, const std::string& display) {
  testsupport::ChildOptions options = testsupport::Quiet({});
  options.environment["DISPLAY"] = display;
  options.environment["QT_QPA_PLATFORM"] = "xcb";
  options.unsetEnvironment = {"XAUTHORITY"};
  options.searchPath = true;
  CChildProcess child(program.front(), std::vector<std::string>(program.begin() + 1, program.end()), options);
  if (!child.Started()) {
    std::fprintf(stderr, "on-xvfb: %s could not be started\n", program.front().c_str());
    return 127;
  }
  s_program = child.Pid();
  // A stop asked for before the program's id was known is passed on now.
  if (const int signal = s_stopSignal) kill(child.Pid(), signal);
  const int code = child.Wait(kProgramLimit);
  s_program = 0;
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Request> request = ParseArguments(argc, argv);
  if (!request) {
    std::fprintf(stderr,
                 "usage: on-xvfb [--screen WxHxD] [--dpi N] [--window-manager] -- program [args...]\n"
                 "  runs the program on a virtual display of its own and ends with its exit code\n");
    return kNoDisplay;
  }
  ForwardStopSignals();
  const std::string xvfb = testsupport::FindOnPath("Xvfb");
  if (xvfb.empty()) {
    std::fprintf(stderr, "on-xvfb: Xvfb is not installed (scripts/install-deps)\n");
    return kNoDisplay;
  }
  std::vector<std::string> serverArgs;
  if (request->screen.dpi > 0) serverArgs = {"-dpi", std::to_string(request->screen.dpi)};
  testsupport::CXvfb server(xvfb, request->screen.screen, serverArgs);
  if (server.Display().empty()) {
    std::fprintf(stderr, "on-xvfb: Xvfb did not start a display\n");
    return kNoDisplay;
  }
  std::unique_ptr<CChildProcess> manager;
  if (request->screen.windowManager) manager = StartWindowManager(server.Display());
  if (const int signal = s_stopSignal) return 128 + signal;
  if (request->screen.windowManager && !manager) return kNoDisplay;
  const int code = RunProgram(request->program, server.Display());
  if (manager) manager->Stop();
  return code;
}
