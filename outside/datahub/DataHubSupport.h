// What DataHub's parts share: its log channel and its library's own name.
#pragma once

#include <string>

namespace datahub {

// The library's file name: QLinkCore.dll is bound from the folder that holds it.
constexpr const wchar_t kModuleName[] = L"DataHub.dll";

// An error or warning on the LogKit channel "DataHub". Outside text (URLs, file contents,
// user ids) goes in as part of `text`, never as a format.
void LogLine(const std::wstring& text);

// Narrow (UTF-8) text for a log line.
std::wstring Wide(const std::string& utf8);

}  // namespace datahub
