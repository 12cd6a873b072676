// The program's entry: hands the command line to wmain as wide text.
#include <string>
#include <vector>

#include "DataReset.h"

int main(int argc, char** argv) {
  std::vector<std::wstring> args;
  for (int i = 0; i < argc; ++i) args.push_back(win32::Utf8ToWide(argv[i]));
  std::vector<wchar_t*> wide;
  for (auto& arg : args) wide.push_back(arg.data());
  wide.push_back(nullptr);
  wmain(argc, wide.data());
  return 0;
}
