// config\liveupdatecfg.ini of the tests' sample installation: package (120, 3) of line
// "orb7_release", version 7.2.1, orbapp.exe with dealhost.exe as the trade client.
//
//   m_folder.Write("config/liveupdatecfg.ini", LiveUpdateCfg({{"LIVEUPDATE_ID", "0"}}));
#pragma once

#include <map>
#include <string>

// The file with the keys of a complete installation, changed by `changes` (an empty value
// leaves the key out), in the updater's CR LF lines.
inline std::string LiveUpdateCfg(const std::map<std::string, std::string>& changes = {}) {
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
  return text;
}
