#include "browser/loader/LoaderLog.h"

#include <atomic>
#include <cstdarg>

#include "LogKit.h"
#include "platform/win32.h"

namespace kwloader {
namespace {

struct CChannels {
  std::atomic<LightLogger::CLogger*> loader;
  std::atomic<LightLogger::CLogger*> safeFileIO;
  std::atomic<LightLogger::CLogger*> manager;

  std::atomic<LightLogger::CLogger*>& Of(LogChannel channel) {
    switch (channel) {
      case LogChannel::kSafeFileIO: return safeFileIO;
      case LogChannel::kManager: return manager;
      case LogChannel::kLoader: break;
    }
    return loader;
  }
};

// Never destroyed, so a line written while statics are made or destroyed finds it.
CChannels& Channels() {
  static auto* s_channels = new CChannels{{LightLogger::CLogger::GetLogger(L"KWBrowserLoader", 0)},
                                          {LightLogger::CLogger::GetLogger(L"ProcessSafeFileIO", 0)},
                                          {LightLogger::CLogger::GetLogger(L"CChromeWndManager", 0)}};
  return *s_channels;
}

// Makes the channels when the library is loaded and releases them when it is unloaded.
struct CChannelsAtLoad {
  CChannelsAtLoad() { Channels(); }
  ~CChannelsAtLoad() {
    for (auto* channel : {&Channels().loader, &Channels().safeFileIO, &Channels().manager})
      if (LightLogger::CLogger* logger = channel->exchange(nullptr)) logger->Release();
  }
};
const CChannelsAtLoad s_channelsAtLoad;

}  // namespace

void Log(LogChannel channel, const wchar_t* format, ...) {
  LightLogger::CLogger* logger = Channels().Of(channel).load();
  if (!logger) return;
  // Callers log a failure and then report GetLastError: writing the line must not change it.
  const DWORD lastError = GetLastError();
  va_list args;
  va_start(args, format);
  try {
    std::wstring line = win32::vFormatW(format, args);
    logger->WriteLogLine(line.c_str(), kLogLevel);
  } catch (...) {
    // Out of memory while formatting: the line is lost, the caller goes on.
  }
  va_end(args);
  SetLastError(lastError);
}

std::wstring SystemMessageText(DWORD code) {
  LPWSTR text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  // The system's texts end in a line break, which would only be escaped in the log line.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return message;
}

}  // namespace kwloader
