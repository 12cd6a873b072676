// A client program that runs the cache repair as the loader does, linked against
// KWBrowserLoader.dll and run by the tests from program folders of their own. It prints
// "result=<n>" and then stays, so that the detached clean-up thread can finish; the test
// ends it.
#include <unistd.h>

#include <cstdio>

#include "CCacheIndexFileFixer.h"

int main() {
  std::printf("result=%d\n", CCacheIndexFileFixer::GetInstance().DoFixWork(0));
  std::fflush(stdout);
  for (int i = 0; i < 600; ++i) sleep(1);  // ended by the test long before
  return 0;
}
