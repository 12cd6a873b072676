// The demo's tour, first stage: scripts/demo-update preloads this small library (LD_PRELOAD) into
// the updater, whose children inherit it, so that it reaches the quotes shell the updater
// starts. It loads nothing else anywhere but in orbapp.exe, where it takes itself out of the
// environment (the shell's own children, its silent updater and the browser engine's processes,
// run without it) and loads the tour (SHELL_TOUR_LIBRARY, ShellTour.cpp), whose dependencies are
// the shell's own libraries.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool InQuotesShell() {
  char image[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", image, sizeof image - 1);
  if (length <= 0) return false;
  const char* name = std::strrchr(image, '/');
  return name && std::strcmp(name + 1, "orbapp.exe") == 0;
}

__attribute__((constructor)) void LoadTourIntoTheShell() {
  if (!InQuotesShell()) return;
  unsetenv("LD_PRELOAD");
  const char* tour = std::getenv("SHELL_TOUR_LIBRARY");
  if (!tour || !*tour) return;
  if (!dlopen(tour, RTLD_NOW | RTLD_GLOBAL)) std::fprintf(stderr, "shell tour: %s\n", dlerror());
}

}  // namespace
