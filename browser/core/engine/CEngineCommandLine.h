// The engine's command line: the switches an engine process runs with, in the order they
// were given ("--name" or "--name=value"). The browser core fills one from the process's
// command line to learn the process type, and the engine application appends its switches
// to another before the engine starts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EngineExport.h"

class KWENGINE_API CEngineCommandLine {
 public:
  // From a whole command line as GetCommandLineW gives it (the program first, split by
  // Windows rules). Arguments that are no switches are passed over; "--" ends the switches.
  void InitFromString(const std::wstring& commandLine);

  bool HasSwitch(const std::wstring& name) const;
  // The value of the first switch of that name; empty when it has none or is absent.
  std::wstring GetSwitchValue(const std::wstring& name) const;
  void AppendSwitch(const std::wstring& name);
  void AppendSwitchWithValue(const std::wstring& name, const std::wstring& value);

  // Name and value of every switch, in order.
  const std::vector<std::pair<std::wstring, std::wstring>>& GetSwitches() const { return m_switches; }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> m_switches;
};
