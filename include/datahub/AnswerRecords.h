// What the market-data centre hands back to a requester. An answer travels as an object handle
// through QLinkCore's sendData (request id, command, handle); CGlobalEnv::GetObjectByHandle
// turns the handle into a CPackager<_NEEDDATA_SAFE>, which the requester narrows by
// dynamic_cast, reads and releases.
#pragma once

#include <cstdint>
#include <vector>

#include "CPackager.h"
#include "StockDefine.h"
#include "platform/win32/com.h"

// One answer: its body and the echo of the request it answers, each a counted packager that the
// answer holds a reference to and gives back when it ends (so copies count too).
//   command 31:  body CPackager<URL_DATA_SAFE_TAG>,       echo CPackager<_APPLY_URL>
//   command 105: body CPackager<_FIELD_DATA_SAFE_TAG_N>, echo CPackager<_APPLY_PUSH_FAV_DATA_>
struct __attribute__((visibility("default"))) _NEEDDATA_SAFE {
  CComPtr<IUnknown> spData;   // the body
  CComPtr<IUnknown> spApply;  // the echo of the request
};

// The body of an HTTP answer.
struct __attribute__((visibility("default"))) URL_DATA_SAFE_TAG {
  int32_t nStatus = 0;        // the HTTP status: 200 for a successful answer, 0 when no answer came
  int32_t nLength = 0;        // the body's length in bytes
  std::vector<char> vecData;  // the body's bytes
};

// The body of a quote push: the stocks whose quotes it updated (their new values are in the
// centre's stock information).
struct __attribute__((visibility("default"))) _FIELD_DATA_SAFE_TAG_N {
  std::vector<_STOCK_DEFINE> vecStock;
};
