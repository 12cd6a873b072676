// QLinkCore's plain exports as a stand-in binds them: by their undecorated names, from
// QLinkCore.dll beside the stand-in's own library (in an installation that is the program
// folder). The library is loaded by that full path only, never through a search, so a
// same-named library on a search path or in the working folder never runs in the client.
#pragma once

#include <string>

namespace outside {

typedef bool (*QLinkSendDataFn)(unsigned int requestId, unsigned int code, int value);
typedef void (*QLinkBroadcastMsgFn)(int type, int value);

// The export, or null with the reason in `failure` ("no library", "not loaded", "no export").
// `ownModule` is the asking stand-in's file name, such as L"DataHub.dll". Thread-safe; the
// library stays loaded once bound.
QLinkSendDataFn BindQLinkSendData(const wchar_t* ownModule, std::string& failure);
QLinkBroadcastMsgFn BindQLinkBroadcastMsg(const wchar_t* ownModule, std::string& failure);

}  // namespace outside
