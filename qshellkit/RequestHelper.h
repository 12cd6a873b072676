// The process-wide registry of data requesters: request id -> callback of the requester's
// receiveData. An answer is delivered by copying the callback out under the lock and invoking
// the copy outside it, so a receiveData may create and destroy requesters.
#pragma once

#include <QHash>
#include <QMutex>
#include <QSharedPointer>

#include <atomic>

#include "qshellkit/IDataBase.h"
#include "qshellkit/KWDelegate.h"
#include "qshellkit/QShellKitGlobal.h"

// Holds REQUEST_HELPER_ALIVE from program load until the registry is destroyed at process
// exit; requesters that outlive the registry see 0 and leave it alone.
constexpr int REQUEST_HELPER_ALIVE = 300059;
extern QSHELLKIT_EXPORT std::atomic<int> RequestHelperAliveMarker;

class QSHELLKIT_EXPORT RequestHelper {
 public:
  using RequestDelegate = KWDelegate::delegate<bool(unsigned int, QSharedPointer<IDataBase>)>;

  static RequestHelper& getInstance();

  // Stores a copy of the callback; false (and no change) when the id is registered already.
  bool addRequest(unsigned int id, RequestDelegate& callback);
  // Replaces `out` with a copy of the callback registered under the id; false and `out`
  // untouched when there is none.
  bool getRequest(unsigned int id, RequestDelegate& out);
  bool isExistRequest(unsigned int id);
  void removeRequest(unsigned int id);

  RequestHelper(const RequestHelper&) = delete;
  RequestHelper& operator=(const RequestHelper&) = delete;

 private:
  RequestHelper();
  ~RequestHelper();

  QMutex m_mutex;
  QHash<unsigned int, RequestDelegate> m_requests;
};
