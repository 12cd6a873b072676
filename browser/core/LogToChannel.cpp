/*
 * Formats a line and writes it through a LogKit logger fetched for the channel on every call, then
 * releases that logger after the write.
 */
#include "LogToChannel.h"

#include <cstdarg>

#include "LogKit.h"
#include "platform/mfc/mfc_string.h"

namespace {
constexpr int kLineLevel = 20000;
}

void LogToChannel(const wchar_t* channel, const wchar_t* format, ...) {
  // Null arguments and an empty format write nothing, and no logger is fetched for them.
  if (!channel || !format || !*format) return;
  try {
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    LightLogger::CLogger* logger = LightLogger::CLogger::GetLogger(channel, LightLogger::LIGHT_LOG_FILE_RUNTIME);
    logger->WriteLogLine(text.GetString(), kLineLevel);
    logger->Release();
  } catch (...) {
    // A log line is never worth an exception in the engine's callbacks.
  }
}
