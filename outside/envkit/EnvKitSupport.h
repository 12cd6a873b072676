// What EnvKit's parts share: its log channel, its settings from EnvKit.ini and the program
// folder's files.
#pragma once

#include <set>
#include <string>

#include "platform/win32/types.h"

namespace envkit {

// An error or warning on the LogKit channel "EnvKit".
void LogLine(const std::wstring& text);

// The settings of EnvKit.ini's [EnvKit] section (see EnvKit.h), with their defaults for a
// missing file or key. A value that does not read is logged and its default kept.
struct CSettings {
  int initResult = 1;
  std::set<int> bars{1, 2, 3, 5, 7};
  std::set<UINT> handledMessages;
  bool inputHookGate = true;
  bool configOperator = true;
  BYTE remoteConfigLoaded = 0;
  BYTE skipFrameBorder = 0;
  BYTE startHidden = 0;
};
CSettings ReadSettings();

// The configuration folder's file: "config\<name>", or "tradeConfig\<name>" for the trade
// configuration.
std::wstring ConfigurationFile(const wchar_t* name);

// A number in decimal or with "0x" in hexadecimal, nothing else; false otherwise.
bool ParseNumber(const std::wstring& text, long long& value);

}  // namespace envkit

class CGlobalEnv;
struct IUnknown;
// Keeps the root alive with the environment it built (the first root only).
void EnvKitKeepRoot(CGlobalEnv* env, IUnknown* root);
