/*
 * Owns the three shared logger pointers: CShellLoggers fills them during static construction and
 * clears them at its end. The write functions test the pointer on every call, so lines written
 * outside that span are dropped. Tagged lines instead fetch a logger on each call and release it
 * afterwards.
 */
#include "ShellLog.h"

#include <cstdarg>

#include "platform/win32.h"

LightLogger::CLogger* g_pAppLogger = nullptr;
LightLogger::CLogger* g_pBusinessLogger = nullptr;
LightLogger::CLogger* g_pPerfLogger = nullptr;

CShellLoggers::CShellLoggers() {
  g_pAppLogger = LightLogger::CLogger::GetLogger(L"COrbAppApp", LightLogger::LIGHT_LOG_FILE_RUNTIME);
  g_pBusinessLogger = LightLogger::CLogger::GetLogger(L"Business", LightLogger::LIGHT_LOG_FILE_BUSINESS);
  g_pPerfLogger = LightLogger::CLogger::GetLogger(L"PerfDetect", LightLogger::LIGHT_LOG_FILE_PERF);
}

CShellLoggers::~CShellLoggers() {
  for (LightLogger::CLogger** logger : {&g_pPerfLogger, &g_pBusinessLogger, &g_pAppLogger}) {
    // Each pointer is set to null after its release, so writes from later static destructors find
    // no logger and do nothing.
    if (*logger) (*logger)->Release();
    *logger = nullptr;
  }
}

void WriteAppLine(LPCWSTR text) {
  if (g_pAppLogger) g_pAppLogger->WriteLogLine(text, kShellLogLevel);
}

void WritePerfLine(LPCWSTR text) {
  if (g_pPerfLogger) g_pPerfLogger->WriteLogLine(text, kShellLogLevel);
}

void WriteTaggedLog(LPCWSTR tag, LPCWSTR format, ...) {
  wchar_t text[2048] = {};
  va_list args;
  va_start(args, format);
  _vsnwprintf_s(text, 2048, _TRUNCATE, format ? format : L"", args);
  va_end(args);
  LightLogger::CLogger* logger = LightLogger::CLogger::GetLogger(tag ? tag : L"", LightLogger::LIGHT_LOG_FILE_RUNTIME);
  if (!logger) return;
  logger->SetLogLevel(kTaggedLogLevel);
  logger->WriteLogLine(text, kTaggedLogLevel);
  logger->Release();
}
