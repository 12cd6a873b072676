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
  std::wstring homePage;  // empty: none, or not an http(s) address (logged)
  std::wstring pkStock = L"600000.SH";
  int toolHeight = 30;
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
// Fills the object member with the object that `classId` names, from the library `fileName` of
// the program folder loaded through the environment's own module loader (kept until the
// environment ends); a member that holds an object already stays. False when none is made
// (logged).
bool EnvKitProvideFromModule(CGlobalEnv* env, IUnknown* CGlobalEnv::*member, const wchar_t* fileName,
                             const wchar_t* classId);
