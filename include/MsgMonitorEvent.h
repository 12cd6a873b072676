// A monitor event that a business module hands the main frame (WM_FRAME_MONITOR_EVENT),
// carried by CPackager<_MSG_MONITOR_EVENT> and resolved from its object handle.
#pragma once

#include <cstdint>
#include <string>

// Fields in their agreed order. Both sides of the record are built here with one standard
// library, so it keeps its natural layout: packing would misalign the strings.
struct __attribute__((visibility("default"))) _MSG_MONITOR_EVENT {
  int32_t nType = 0;       // statistic type
  std::string strValue;    // the value text
  bool bState = false;     // a state record rather than a statistic
  bool bOnlyOnce = false;  // send only once
  std::string strKey;      // the state key
};
