// A temporary installation folder laid out as the updater finds it, with the updater's log
// pointed into it so that tests can read what was reported.
#pragma once

#include <map>
#include <string>

#include "LiveUpdateCfg.h"
#include "LogFile.h"
#include "testsupport/TempFolder.h"

class CInstallFixture {
 public:
  CInstallFixture() { LogFile::GetInstance()->SetPath(m_folder.Wide() + L"\\Logs\\ferrowin.log"); }
  ~CInstallFixture() { LogFile::GetInstance()->Dispose(); }

  // config\liveupdatecfg.ini with the keys of a complete installation, changed by `changes`
  // (an empty value removes the key).
  void WriteLiveUpdateCfg(const std::map<std::string, std::string>& changes = {}) {
    m_folder.Write("config/liveupdatecfg.ini", LiveUpdateCfg(changes));
  }

  std::string Log() const { return m_folder.Read("Logs/ferrowin.log"); }
  bool Logged(const std::string& whereAndText) const { return Log().find(whereAndText) != std::string::npos; }

  testsupport::CTempFolder m_folder{"updater-base"};
};
