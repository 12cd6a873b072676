/* Preloaded into a child under test: counts the calls that change the file system and
 * kills the process with SIGKILL just before the call numbered KILLSHIM_AT (1-based), as a
 * power cut or a killed process would stop it. KILLSHIM_COUNT names a file that receives
 * the number of calls made when the process ends normally. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* Count of counted file-system calls so far. The first counted call makes it 1, so the call
   numbered N in KILLSHIM_AT is the one that sees s_calls == N. */
static long s_calls;
/* Number of the call to kill at. The default -1 is never reached because s_calls starts at 1. The
   same holds for 0 and for any KILLSHIM_AT text that atol reads as 0, so in those cases the
   process runs to its end. */
static long s_killAt = -1;
static int s_ready;

/* Reads KILLSHIM_AT only once, on the first counted call; s_ready stops later calls from reading
   the environment again. */
static void Setup(void) {
  if (s_ready) return;
  s_ready = 1;
  const char* at = getenv("KILLSHIM_AT");
  if (at != NULL && *at != '\0') s_killAt = atol(at);
}

/* Counts one call and, if it is the chosen one, raises SIGKILL before the wrapper passes the call
   on. With KILLSHIM_AT=3, calls 1 and 2 take effect and call 3 never reaches the file system.
   SIGKILL cannot be caught, so Report does not run on that path and no count file is written. */
static void Step(void) {
  Setup();
  ++s_calls;
  if (s_calls == s_killAt) raise(SIGKILL);
}

/* Runs as a library destructor when the process exits normally, so a process stopped by Step or
   ended with _exit writes no count. */
__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("KILLSHIM_COUNT");
  if (path == NULL || *path == '\0') return;
  /* Resolves open and write past this library so that the report's own calls are not counted.
     Through the wrappers, the O_CREAT open would call Step, which would change the count being
     reported and could even reach KILLSHIM_AT. */
  int (*realOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  int fd = realOpen(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    char text[32];
    /* A long has at most 19 digits plus a sign, so with the newline the text fits in 32 bytes. */
    int length = snprintf(text, sizeof text, "%ld\n", s_calls);
    ssize_t (*realWrite)(int, const void*, size_t) = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    realWrite(fd, text, (size_t)length);
    close(fd);
  }
}

/* The next definition of the call; the type is variadic because it holds commas. */
#define REAL(name, ...)                       \
  static __typeof__(__VA_ARGS__) real = NULL; \
  if (!real) real = (__typeof__(__VA_ARGS__))dlsym(RTLD_NEXT, name)

/* Any open that may write, create or truncate is counted. O_RDONLY is 0, so a plain read-only open
   sets none of these bits and is not counted. */
static int Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

/* The mode argument is there only when the call can create a file. */
static mode_t ModeOf(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0; }

/* Reads the optional mode only when O_CREAT or O_TMPFILE is set, counts the call if Writes says
   so, then passes the mode on either way. */
int open(const char* path, int flags, ...) {
  /* real is a static local of this wrapper, looked up on its first call and reused afterwards;
     each wrapper has its own. */
  REAL("open", int (*)(const char*, int, ...));
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Writes(flags)) Step();
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  REAL("open64", int (*)(const char*, int, ...));
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Writes(flags)) Step();
  return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  REAL("openat", int (*)(int, const char*, int, ...));
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Writes(flags)) Step();
  return real(dir, path, flags, mode);
}

/* Works the same as open, but reads the mode inline instead of through ModeOf. */
int openat64(int dir, const char* path, int flags, ...) {
  REAL("openat64", int (*)(int, const char*, int, ...));
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (Writes(flags)) Step();
  return real(dir, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
  REAL("creat", int (*)(const char*, mode_t));
  Step();
  return real(path, mode);
}

FILE* fopen(const char* path, const char* mode) {
  REAL("fopen", FILE * (*)(const char*, const char*));
  /* Counts every mode except read-only ones. "r" and "rb" pass uncounted, while "w", "a", "r+" and
     "rb+" are counted. */
  if (mode[0] != 'r' || mode[1] == '+' || (mode[1] != '\0' && mode[2] == '+')) Step();
  return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  REAL("fopen64", FILE * (*)(const char*, const char*));
  if (mode[0] != 'r' || mode[1] == '+' || (mode[1] != '\0' && mode[2] == '+')) Step();
  return real(path, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  REAL("write", ssize_t(*)(int, const void*, size_t));
  /* Descriptors 0 to 2 are standard input, output and error, so console output does not add to the
     count. Every other descriptor is counted, whatever it refers to. */
  if (fd > 2) Step();
  return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  REAL("pwrite", ssize_t(*)(int, const void*, size_t, off_t));
  Step();
  return real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
  REAL("pwrite64", ssize_t(*)(int, const void*, size_t, off_t));
  Step();
  return real(fd, data, size, offset);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  REAL("fwrite", size_t(*)(const void*, size_t, size_t, FILE*));
  /* As with write, output to stdout and stderr is left uncounted. */
  if (stream != stdout && stream != stderr) Step();
  return real(data, size, count, stream);
}

/* This and every later wrapper count each call unconditionally before passing it on, including
   calls that will then fail, such as unlink of a missing file. */
ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t size, unsigned int flags) {
  REAL("copy_file_range", ssize_t(*)(int, off_t*, int, off_t*, size_t, unsigned int));
  Step();
  return real(in, inOffset, out, outOffset, size, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
  REAL("sendfile", ssize_t(*)(int, int, off_t*, size_t));
  Step();
  return real(out, in, offset, count);
}

ssize_t sendfile64(int out, int in, off_t* offset, size_t count) {
  REAL("sendfile64", ssize_t(*)(int, int, off_t*, size_t));
  Step();
  return real(out, in, offset, count);
}

/* fsync and fdatasync are counted too, so a kill can land between writing data and flushing it. */
int fsync(int fd) {
  REAL("fsync", int (*)(int));
  Step();
  return real(fd);
}

int fdatasync(int fd) {
  REAL("fdatasync", int (*)(int));
  Step();
  return real(fd);
}

int ftruncate(int fd, off_t size) {
  REAL("ftruncate", int (*)(int, off_t));
  Step();
  return real(fd, size);
}

/* A kill numbered at a rename stops the process with the source still under its old name. */
int rename(const char* from, const char* to) {
  REAL("rename", int (*)(const char*, const char*));
  Step();
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  REAL("renameat", int (*)(int, const char*, int, const char*));
  Step();
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned int));
  Step();
  return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  REAL("link", int (*)(const char*, const char*));
  Step();
  return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  REAL("linkat", int (*)(int, const char*, int, const char*, int));
  Step();
  return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
  REAL("unlink", int (*)(const char*));
  Step();
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  REAL("unlinkat", int (*)(int, const char*, int));
  Step();
  return real(dir, path, flags);
}

int remove(const char* path) {
  REAL("remove", int (*)(const char*));
  Step();
  return real(path);
}

int rmdir(const char* path) {
  REAL("rmdir", int (*)(const char*));
  Step();
  return real(path);
}

int mkdir(const char* path, mode_t mode) {
  REAL("mkdir", int (*)(const char*, mode_t));
  Step();
  return real(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  REAL("mkdirat", int (*)(int, const char*, mode_t));
  Step();
  return real(dir, path, mode);
}

int chmod(const char* path, mode_t mode) {
  REAL("chmod", int (*)(const char*, mode_t));
  Step();
  return real(path, mode);
}

int fchmod(int fd, mode_t mode) {
  REAL("fchmod", int (*)(int, mode_t));
  Step();
  return real(fd, mode);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags) {
  REAL("fchmodat", int (*)(int, const char*, mode_t, int));
  Step();
  return real(dir, path, mode, flags);
}
