// A client program's side of the core choice, run by the tests from program folders of
// their own (its log lines land in that folder's Logs) with the working folder the test
// chooses (where the machine's number is kept). One command per run, one answer per line:
//   browser_choice_host workspace [trade]   -> "workspace=<folder>" and "limit=<n>"
//   browser_choice_host decide <limit>...   -> "decide <limit> <0|1>" for each limit
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MiscKit.h"
#include "browser/loader/CoreChoice.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "workspace") {
    if (argc > 2 && std::string(argv[2]) == "trade") ModulePath::SetAppConfigType(ModulePath::APP_CONFIG_TRADE);
    std::printf("workspace=%s\n", win32::WideToUtf8(kwloader::QueryLastUserRightDirPath()).c_str());
    std::printf("limit=%d\n", kwloader::GetRemoteRatioValue());
    return 0;
  }
  if (command == "decide") {
    for (int i = 2; i < argc; ++i)
      std::printf("decide %s %d\n", argv[i], kwloader::ShowUseNewCoreBySwitchRatio(std::atoi(argv[i])) ? 1 : 0);
    return 0;
  }
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
