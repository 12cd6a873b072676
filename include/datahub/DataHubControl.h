// The in-process control of DataHub.dll's market-data centre, for hosts and tests: it makes
// the centre over an installation and changes what the centre's files set, broadcasting on
// the Qt layer's bus as the client's frame does when such a thing changes (through
// QLinkCore's broadcastMsg, bound by name from QLinkCore.dll beside DataHub.dll).
//
//   CComPtr<CDataMgr> centre = CDataHubControl::CreateDataMgr(installFolder);
//   CGlobalEnv::SetMember(env->m_pDataMgr, centre);
//   CDataHubControl control(centre);
//   control.InjectQuote(R"({"code":"600000","market":1,"latest":12.01})");
//
// The centre reads config\datahub\datahub.ini and config\datahub\stocks.json of the
// installation and keeps saved comparisons in config\user. Every call on the GUI thread.
#pragma once

#include <string>
#include <vector>

#include "OutsideExport.h"
#include "datahub/CDataMgr.h"

class OUTSIDE_API CDataHubControl {
 public:
  // A new centre over the installation folder, made on this (the GUI) thread, with the
  // caller's reference.
  static CComPtr<CDataMgr> CreateDataMgr(const std::wstring& installFolder);

  // Controls `centre` when it is a centre of DataHub.dll; any other object (or null) makes
  // every call below answer false.
  explicit CDataHubControl(IUnknown* centre);
  ~CDataHubControl();
  CDataHubControl(const CDataHubControl&) = delete;
  CDataHubControl& operator=(const CDataHubControl&) = delete;

  bool IsDataHub() const;
  // The market date (yyyymmdd), then broadcast 13 (quote log-on).
  bool SetMarketDate(int date);
  // The logged-on user's id (UTF-8; empty: nobody), then broadcast 183 (user changed).
  bool SetLogonUid(const std::string& uid);
  // A system configuration integer, then broadcast 214 (system configuration changed) with 0.
  bool SetSysIntValue(const std::wstring& key, int value);
  // Pins the server time to `seconds` since 1970; a negative value lets the clock answer.
  bool PinServerTime(long long seconds);
  // A quote line, as if the feed had sent it now: its record changes and its subscribers
  // are pushed. False for a line that does not read or names no known stock.
  bool InjectQuote(const std::string& line);
  // Every RequestCmd the centre was given, one JSON text each, oldest first:
  //   {"library":"DataHub","call":"RequestCmd","args":{"receiver":..,"command":31,
  //    "subCommand":1,"url":"..","key":".."}}  (105: "stocks":[{"code":..,"market":..}])
  std::vector<std::string> RequestLines() const;

 private:
  CComPtr<CDataMgr> m_centre;
};
