// One step of an update pass, as the upgrade report (config\upgradedetail.json) lists it.
#pragma once

#include <cstdint>
#include <string>

struct UpgradeStep {
  int32_t process_code = 0;  // step code, 4000 to 4005 and 4999
  std::string process_memo;  // always empty
  bool process_success = false;
  int32_t process_time = 0;  // seconds since 1970-01-01 00:00 UTC, when recorded
  int32_t spend_time = 0;    // milliseconds
};

// Step codes.
enum UpgradeStepCode : int32_t {
  UpgradeStep_RunBegin = 4000,
  UpgradeStep_ListDownload = 4001,
  UpgradeStep_UpdateChoice = 4002,
  UpgradeStep_PackageDownload = 4003,
  UpgradeStep_Staging = 4004,
  UpgradeStep_Install = 4005,
  UpgradeStep_ReportWritten = 4999,
};
