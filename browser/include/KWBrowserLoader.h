// KWBrowserLoader.dll, the library through which programs reach the embedded browser. Its
// process-wide CKWBrowserLoader chooses per machine between the new browser core and the
// older one and loads it. This header is shared with the hosts.
#pragma once

#include <string>

#include "CCacheIndexFileFixer.h"
#include "KWBrowserLoaderExport.h"

class KWBROWSERLOADER_API CKWBrowserLoader {
 private:
  // The core choice by share of machines. This machine's number (1 to 100, drawn once and
  // kept in config\NewCefLocalConfig.ini of the program folder) against the limit from the
  // last user's commonConfig.view.txt: true when the number is less than or equal to it.
  bool ShowUseNewCoreBySwitchRatio(int limit);
  // The limit in per cent of machines, 100 when it cannot be read.
  int GetRemoteRatioValue();
  // The last user's workspace folder, or an empty text.
  std::wstring QueryLastUserRightDirPath();
  // The integer "value" of the first element under "keyValueConfig" whose "key" is `key`.
  bool ParseCommonConfigEx(const char* text, int length, const std::string& key, int& value);
};
