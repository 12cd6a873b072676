// A signal stack for every thread of the process. A stack overflow leaves its thread no stack
// to run the crash handler on, so the handler runs on an alternate stack; but an alternate stack
// belongs to one thread, and a thread without one that overflows is ended by the kernel with no
// report, no pre-error handler and no repair. The threads of a shell process are started by many
// libraries (the platform layer, the stand-ins, Qt, the browser engine), so the reporter takes
// the one place they all pass: pthread_create, which this library defines in front of the C
// library's (it is loaded with the program, before the C library in the lookup order). Each new
// thread makes its stack before its own function runs and frees it when it ends; the thread
// that installs the handlers has its own for the process's life (InstallCrashHandlers).
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <new>

#include "outside/bugtrap/ThreadSignalStacks.h"

namespace {

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

PthreadCreate LibraryPthreadCreate() {
  static const PthreadCreate s_create = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  return s_create;
}

// The calling thread's stack, made when the thread starts and freed with its thread-locals.
class CThreadSignalStack {
 public:
  void Make() { m_memory = MakeThreadSignalStack(); }
  ~CThreadSignalStack() {
    if (!m_memory) return;
    // Switched off first, unless the thread's own code put another in its place since.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_memory) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    }
    munmap(m_memory, kSignalStackBytes);
  }

 private:
  void* m_memory = nullptr;
};

thread_local CThreadSignalStack t_signalStack;

struct THREAD_START {
  void* (*function)(void*);
  void* argument;
};

void* StartWithSignalStack(void* data) {
  const THREAD_START start = *static_cast<THREAD_START*>(data);
  delete static_cast<THREAD_START*>(data);
  t_signalStack.Make();
  return start.function(start.argument);
}

}  // namespace

void* MakeThreadSignalStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return nullptr;  // it has one
  void* memory = mmap(nullptr, kSignalStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kSignalStackBytes;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, kSignalStackBytes);
    return nullptr;
  }
  return memory;
}

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread,
                                                                     const pthread_attr_t* attributes,
                                                                     void* (*function)(void*), void* argument) {
  const PthreadCreate create = LibraryPthreadCreate();
  auto* start = new (std::nothrow) THREAD_START{function, argument};
  if (!start) return create(thread, attributes, function, argument);  // the thread, without the stack
  const int result = create(thread, attributes, StartWithSignalStack, start);
  if (result != 0) delete start;
  return result;
}
