// The one road by which report URLs reach the market-data centre.
#pragma once

#include <QString>

#include "qdlgforge/QDlgForgeGlobal.h"

class IDataRequestDelegate;

// Hands the URL and its answer key to the environment's market-data centre as an HTTP request
// (command 31, sub-command 1) for `requester`; the answer comes back later to the requester's
// receiveData with code 31 and the same key. Without a centre or a requester nothing is sent
// (callers log their URLs themselves).
QDLGFORGE_EXPORT void sendUrlRequest(IDataRequestDelegate* requester, const QString& url, const QString& key);
