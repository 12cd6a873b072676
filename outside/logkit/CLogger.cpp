// LogKit's exported logger: translates each call to the registry and lets nothing escape.
#include <cstdio>

#include "LogKit.h"
#include "outside/logkit/CLoggerRegistry.h"
#include "platform/win32.h"

namespace LightLogger {

CLogger::CLogger(const std::wstring& channel, int kind) : m_channel(channel), m_kind(kind) {}

CLogger* CLogger::GetLogger(const wchar_t* channel, int kind) {
  return CLoggerRegistry::Instance().Acquire(channel ? channel : L"", kind);
}

void CLogger::WriteLogLine(const wchar_t* text, int level) {
  if (level < m_level.load(std::memory_order_relaxed)) return;
  try {
    CLoggerRegistry::Instance().Write(m_kind, FormatLogLine(m_channel, level, text));
  } catch (...) {
    // Out of memory while formatting: the line is lost, the caller goes on.
  }
}

void CLogger::SetLogLevel(int level) { m_level.store(level, std::memory_order_relaxed); }

void CLogger::SetLogFileName(const wchar_t* fileName) {
  std::wstring name = fileName ? fileName : L"";
  if (!CLoggerRegistry::Instance().Rename(m_kind, name))
    std::fprintf(stderr, "LogKit: refusing log file name \"%s\" (not a plain file name)\n",
                 win32::WideToUtf8(name).c_str());
}

void CLogger::Release() { CLoggerRegistry::Instance().Release(this); }

}  // namespace LightLogger
