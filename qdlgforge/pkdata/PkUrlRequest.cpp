#include "qdlgforge/pkdata/PkUrlRequest.h"

#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "datahub/RequestRecords.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qshellkit/IDataRequestDelegate.h"

void sendUrlRequest(IDataRequestDelegate* requester, const QString& url, const QString& key) {
  CComPtr<CDataMgr> dataMgr = pkDataCentre();
  if (!dataMgr || !requester) return;

  // On the stack for the call only: the centre copies URL and key before it returns.
  _APPLY_URL record;
  record.strUrl = url.toStdWString();
  record.strKey = key.toStdWString();
  dataMgr->RequestCmd(requester->dataID(), REQUEST_CMD_URL, 1, &record, false);
}
