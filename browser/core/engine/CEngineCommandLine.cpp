/*
 * Parses a command line into an ordered list of name/value switches and adds to it. Lookups return
 * the first entry of a name, and appends go at the end, so a repeated name keeps its earlier value
 * for GetSwitchValue.
 */
#include "CEngineCommandLine.h"

#include "platform/win32/command_line.h"

void CEngineCommandLine::InitFromString(const std::wstring& commandLine) {
  m_switches.clear();
  std::vector<std::wstring> items = win32::SplitCommandLine(commandLine);
  // Starts at 1 to pass over the program name.
  for (size_t i = 1; i < items.size(); ++i) {
    const std::wstring& item = items[i];
    if (item == L"--") break;
    if (item.size() <= 2 || item.compare(0, 2, L"--") != 0) continue;
    // Splits at the first '=', so "--a=b=c" gives name "a" and value "b=c", and "--a" gives an
    // empty value.
    size_t equals = item.find(L'=');
    if (equals == std::wstring::npos) m_switches.emplace_back(item.substr(2), std::wstring());
    else m_switches.emplace_back(item.substr(2, equals - 2), item.substr(equals + 1));
  }
}

bool CEngineCommandLine::HasSwitch(const std::wstring& name) const {
  for (const auto& entry : m_switches)
    if (entry.first == name) return true;
  return false;
}

std::wstring CEngineCommandLine::GetSwitchValue(const std::wstring& name) const {
  for (const auto& entry : m_switches)
    if (entry.first == name) return entry.second;
  return std::wstring();
}

void CEngineCommandLine::AppendSwitch(const std::wstring& name) { m_switches.emplace_back(name, std::wstring()); }

void CEngineCommandLine::AppendSwitchWithValue(const std::wstring& name, const std::wstring& value) {
  m_switches.emplace_back(name, value);
}
