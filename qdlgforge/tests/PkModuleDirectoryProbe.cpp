// Prints moduleDirectory() of the program it runs as, in UTF-8.
#include <cstdio>

#include "qdlgforge/pkdata/PkModuleDirectory.h"

int main() {
  std::printf("%s\n", moduleDirectory().toUtf8().constData());
  return 0;
}
