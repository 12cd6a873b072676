// A program that uses LogKit as the shells do; the test runs it in a program folder of its
// own and reads the files under Logs. Scenarios: channels, rename, threads,
// flood [channel [lines]]; with LOGKIT_HOST_STATIC set, static objects also log while the
// program starts and ends.
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LogKit.h"

using LightLogger::CLogger;

namespace {

// Made before LogKit is first used and destroyed after everything made later, LogKit's own
// objects included: its destructor asks for a logger when the process has nearly ended.
struct EarlyStatic {
  ~EarlyStatic() {
    if (!std::getenv("LOGKIT_HOST_STATIC")) return;
    CLogger* late = CLogger::GetLogger(L"Late", LightLogger::LIGHT_LOG_FILE_PERF);
    late->WriteLogLine(L"late line", 20000);
    late->Release();
  }
};
EarlyStatic s_early;

// Made before main and destroyed after it, like the shells' application object, which logs
// from its destructor before the loggers are released.
struct StaticUser {
  CLogger* logger = nullptr;
  StaticUser() {
    if (!std::getenv("LOGKIT_HOST_STATIC")) return;
    logger = CLogger::GetLogger(L"Static", LightLogger::LIGHT_LOG_FILE_RUNTIME);
    logger->WriteLogLine(L"constructed", 20000);
  }
  ~StaticUser() {
    if (!logger) return;
    logger->WriteLogLine(L"destroyed", 20000);
    logger->Release();
  }
};
StaticUser s_user;

void Channels() {
  CLogger* app = CLogger::GetLogger(L"COrbAppApp", 0);
  CLogger* business = CLogger::GetLogger(L"Business", 1);
  CLogger* perf = CLogger::GetLogger(L"PerfDetect", 4);
  CLogger* other = CLogger::GetLogger(L"Other", 7);
  CLogger* again = CLogger::GetLogger(L"COrbAppApp", 0);
  app->WriteLogLine(L"--------程序启动--------", 20000);
  app->WriteLogLine(L"below the level", 19999);
  business->WriteLogLine(L"business line", 20000);
  perf->WriteLogLine(L"windows os:x, cpu name:y", 30000);
  other->WriteLogLine(L"kind without a file", 20000);
  // The same object: its level is the channel's.
  again->SetLogLevel(10000);
  app->WriteLogLine(L"detail line", 10000);
  business->WriteLogLine(L"business detail", 10000);
  app->WriteLogLine(L"first\nsecond\r\x01", 20000);
  app->WriteLogLine(nullptr, 20000);
  again->Release();
  app->WriteLogLine(L"after one release", 20000);
  app->Release();
  business->Release();
  perf->Release();
  other->Release();
}

void Rename() {
  CLogger* app = CLogger::GetLogger(L"COrbAppApp", 0);
  CLogger* loader = CLogger::GetLogger(L"KWBrowserLoader", 0);
  CLogger* perf = CLogger::GetLogger(L"PerfDetect", 4);
  app->WriteLogLine(L"before rename", 20000);
  loader->WriteLogLine(L"loader before", 20000);
  app->SetLogFileName(L"RuntimeTrade.log");
  app->WriteLogLine(L"after rename", 20000);
  loader->WriteLogLine(L"loader after", 20000);
  perf->WriteLogLine(L"perf stays", 20000);
  loader->SetLogFileName(L"..\\escape.log");
  loader->SetLogFileName(L"sub/escape.log");
  loader->WriteLogLine(L"after refused names", 20000);
  app->Release();
  loader->Release();
  perf->Release();
}

void Threads() {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      CLogger* logger = CLogger::GetLogger((L"T" + std::to_wstring(t)).c_str(), 0);
      std::wstring filler(400, static_cast<wchar_t>(L'a' + t));
      for (int i = 0; i < 500; ++i) logger->WriteLogLine((std::to_wstring(i) + L" " + filler).c_str(), 20000);
      logger->Release();
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// Lines of about 400 bytes numbered from 0, then "last line", on the channel "Flood" or the one
// given; 30000 of them by default, three times the bound of a log file.
void Flood(const std::wstring& channel, int lines) {
  CLogger* logger = CLogger::GetLogger(channel.c_str(), 0);
  const std::wstring filler(400, L'f');
  for (int i = 0; i < lines; ++i) logger->WriteLogLine((std::to_wstring(i) + L" " + filler).c_str(), 20000);
  logger->WriteLogLine(L"last line", 20000);
  logger->Release();
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario == "channels") {
    Channels();
  } else if (scenario == "rename") {
    Rename();
  } else if (scenario == "threads") {
    Threads();
  } else if (scenario == "flood") {
    Flood(argc > 2 ? std::wstring(argv[2], argv[2] + std::strlen(argv[2])) : L"Flood",
          argc > 3 ? std::atoi(argv[3]) : 30000);
  } else if (scenario == "main") {
    CLogger* logger = CLogger::GetLogger(L"Main", 0);
    logger->WriteLogLine(L"main", 20000);
    logger->Release();
  } else {
    return 2;
  }
  return 0;
}
