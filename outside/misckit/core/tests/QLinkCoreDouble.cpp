// A stand-in for QLinkCore.dll in the bridge's tests: its exports note their calls in the
// file named by QLINKCORE_DOUBLE_LOG, with the folder the library was loaded from. Built
// without initQtApp when QLINKCORE_DOUBLE_WITHOUT_INIT is defined.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class CWinApp;

namespace {

void Note(const std::string& call, CWinApp* app) {
  const char* log = std::getenv("QLINKCORE_DOUBLE_LOG");
  if (!log) return;
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&Note), &self);
  std::string line =
      call + " app=" + (app ? "set" : "null") + " from=" + (self.dli_fname ? self.dli_fname : "?") + "\n";
  int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
}

}  // namespace

extern "C" {
#ifndef QLINKCORE_DOUBLE_WITHOUT_INIT
__attribute__((visibility("default"))) int initQtApp(CWinApp* app) {
  Note("initQtApp", app);
  return 0;
}
#endif
__attribute__((visibility("default"))) int runQtApp(CWinApp* app) {
  Note("runQtApp", app);
  return 7;
}
}
