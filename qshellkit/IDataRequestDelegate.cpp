/*
 * Ties each requester to the request registry: a mutex-guarded sequence hands out ids the registry
 * does not hold, the constructor registers a non-owning callback to receiveData under that id, and
 * the destructor removes it while the registry is alive.
 */
#include "qshellkit/IDataRequestDelegate.h"

#include <QMutex>
#include <QMutexLocker>

#include "qshellkit/RequestHelper.h"
#include "qshellkit/RequestIdSequence.h"

// m_dataID is initialised before the body, so addRecvImpl registers under the new id.
IDataRequestDelegate::IDataRequestDelegate() : m_dataID(makeRequestID()) { addRecvImpl(); }

IDataRequestDelegate::~IDataRequestDelegate() {
  // A requester that outlives the registry at process exit must not touch it.
  if (RequestHelperAliveMarker == REQUEST_HELPER_ALIVE) RequestHelper::getInstance().removeRequest(m_dataID);
}

bool IDataRequestDelegate::receiveData(unsigned int, QSharedPointer<IDataBase>) { return false; }

void IDataRequestDelegate::addRecvImpl() {
  // Not owned: dropping the callback never deletes the requester.
  RequestHelper::RequestDelegate callback(
      new KWDelegate::local::MemberCallback<IDataRequestDelegate, bool(unsigned int, QSharedPointer<IDataBase>)>(
          this, &IDataRequestDelegate::receiveData, KWDelegate::CALLBACK_NOT_OWNED));
  RequestHelper::getInstance().addRequest(m_dataID, callback);
}

unsigned int IDataRequestDelegate::makeRequestID() {
  static QMutex _mutex;
  // One counter for all requesters.
  static quint32 SUINT32_NEXT = RequestIdSequence::BEFORE_FIRST;  // the last id handed out
  QMutexLocker lock(&_mutex);
  return RequestIdSequence::next(SUINT32_NEXT,
                                 [](quint32 id) { return RequestHelper::getInstance().isExistRequest(id); });
}
