// A report answer as DataHub's centre hands it to a requester: the body with status 200 and
// the echo of the request's key, for tests and benchmarks that feed the data manager directly.
#pragma once

#include <QByteArray>
#include <QString>

#include "CPackager.h"
#include "datahub/AnswerRecords.h"
#include "datahub/RequestRecords.h"

namespace pktest {

inline CComPtr<IUnknown> AnswerObject(const QByteArray& body, const QString& key) {
  auto* data = new CPackager<URL_DATA_SAFE_TAG>;
  data->m_data.nStatus = 200;
  data->m_data.nLength = body.size();
  data->m_data.vecData.assign(body.begin(), body.end());
  auto* echo = new CPackager<_APPLY_URL>;
  echo->m_data.strUrl = L"http://127.0.0.1/securities/api/data/v1/get";
  echo->m_data.strKey = key.toStdWString();
  auto* answer = new CPackager<_NEEDDATA_SAFE>;
  answer->m_data.spData = data;
  answer->m_data.spApply = echo;
  return CComPtr<IUnknown>(answer);
}

}  // namespace pktest
