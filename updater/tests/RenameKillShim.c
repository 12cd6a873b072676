/* Preloaded into an updater under test: ends the process with SIGKILL just before it renames
 * a file onto a path that ends in KILL_BEFORE_RENAME_TO, as a killed process or a power cut
 * would stop it in the middle of an install. Every other call goes through unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void KillIfTarget(const char* to) {
  const char* ending = getenv("KILL_BEFORE_RENAME_TO");
  if (ending == NULL || *ending == '\0' || to == NULL) return;
  const size_t length = strlen(to), endingLength = strlen(ending);
  if (length >= endingLength && strcmp(to + length - endingLength, ending) == 0) raise(SIGKILL);
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (real == NULL) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  KillIfTarget(to);
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static int (*real)(int, const char*, int, const char*);
  if (real == NULL) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  KillIfTarget(to);
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  static int (*real)(int, const char*, int, const char*, unsigned int);
  if (real == NULL) real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  KillIfTarget(to);
  return real(fromDir, from, toDir, to, flags);
}
