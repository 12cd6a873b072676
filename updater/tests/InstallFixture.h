// A temporary installation folder laid out as the updater finds it, with the updater's log
// pointed into it so that tests can read what was reported.
#pragma once

#include <map>
#include <string>

#include "LogFile.h"
#include "testsupport/TempFolder.h"

class CInstallFixture {
 public:
  CInstallFixture() { LogFile::GetInstance()->SetPath(m_folder.Wide() + L"\\Logs\\ferrowin.log"); }
  ~CInstallFixture() { LogFile::GetInstance()->Dispose(); }

  // config\liveupdatecfg.ini with the keys of a complete installation, changed by `changes`
  // (an empty value removes the key).
  void WriteLiveUpdateCfg(const std::map<std::string, std::string>& changes = {}) {
    std::map<std::string, std::string> keys = {
        {"OUTSIDE_DOWNLOAD_URL", "http://127.0.0.1:1/packs"},
        {"BIN_FILE", "orbapp.exe"},
        {"SPLASH_BMP_FILE", "res\\splash.bmp"},
        {"LIVEUPDATE_DIALOG_WINDOW_NAME", "升级程序"},
        {"LIVEUPDATE_VERSION", "orb7_release"},
        {"LIVEUPDATE_ID", "120"},
        {"LIVEUPDATE_SUB_ID", "3"},
        {"LIVEUPDATE_PRODUCT_VERSION", "7.2.1"},
        {"TRADE_BIN_FILE", "dealhost.exe"},
    };
    for (const auto& [key, value] : changes) keys[key] = value;
    std::string text = "[LIVEUPDATE_CFG]\r\n";
    for (const auto& [key, value] : keys)
      if (!value.empty()) text += key + "=" + value + "\r\n";
    m_folder.Write("config/liveupdatecfg.ini", text);
  }

  std::string Log() const { return m_folder.Read("Logs/ferrowin.log"); }
  bool Logged(const std::string& whereAndText) const { return Log().find(whereAndText) != std::string::npos; }

  testsupport::CTempFolder m_folder{"updater-base"};
};
