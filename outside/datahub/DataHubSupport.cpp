/*
 * Each LogLine fetches the "DataHub" runtime logger, writes one line at the default level and
 * releases it again.
 */
#include "outside/datahub/DataHubSupport.h"

#include "LogKit.h"
#include "platform/win32/text.h"

namespace datahub {

void LogLine(const std::wstring& text) {
  LightLogger::CLogger* log = LightLogger::CLogger::GetLogger(L"DataHub", LightLogger::LIGHT_LOG_FILE_RUNTIME);
  log->WriteLogLine(text.c_str(), LightLogger::kDefaultLogLevel);
  log->Release();
}

std::wstring Wide(const std::string& utf8) { return win32::Utf8ToWide(utf8); }

}  // namespace datahub
