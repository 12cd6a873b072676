// The market-data centre's static helpers (DataHub.dll): what kind of security a stock is, its
// circulating shares, and the system configuration's integer settings.
#pragma once

#include "OutsideExport.h"
#include "StockDefine.h"
#include "datahub/StkPer.h"

class OUTSIDE_API CDataComFun {
 public:
  // A Shanghai or Shenzhen A share (kind A share, six ASCII digits). Every overload follows the
  // one rule; a stock the centre does not know is none.
  static bool IsAGu(unsigned char market, const char* code);
  static bool IsAGu(const STK_PER* stock);
  // A Beijing A share (kind Beijing A share, six ASCII digits).
  static bool IsBJAGu(const char* code, unsigned char market);
  static bool IsBJAGu(const STK_PER* stock);
  // The circulating shares of the record's basic part into `shares`; false when it has none.
  static bool GetLTG(const STK_PER* stock, double& shares);
};

class OUTSIDE_API CConfigMgrFun {
 public:
  // The system configuration's integer under `key` into `value`; true only when it is
  // configured, otherwise `value` keeps what it held.
  static bool GetConfigMgrSysIntValue(const wchar_t* key, int& value);
};
