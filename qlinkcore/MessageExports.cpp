// Broadcasts and data answers from host code to Qt receivers: translate and forward.
#include <QDebug>

#include <exception>

#include "qlinkcore/QLinkCore.h"
#include "qshellkit/CKWBroadcastManager.h"
#include "qshellkit/IBroadcastBase.h"
#include "qshellkit/IDataBase.h"
#include "qshellkit/RequestHelper.h"

namespace {

// The host is MFC code that cannot take a C++ exception from a Qt receiver.
template <typename Call, typename Result>
Result Guarded(const char* name, Call call, Result onFailure) {
  try {
    return call();
  } catch (const std::exception& e) {
    qWarning("%s: receiver threw: %s", name, e.what());
  } catch (...) {
    qWarning("%s: receiver threw an unknown exception", name);
  }
  return onFailure;
}

}  // namespace

extern "C" {

QLINKCORE_EXPORT bool isExistRequest(unsigned int requestId) {
  return Guarded(
      "isExistRequest", [&] { return RequestHelper::getInstance().isExistRequest(requestId); }, false);
}

QLINKCORE_EXPORT bool sendData(unsigned int requestId, unsigned int code, int value) {
  return Guarded(
      "sendData",
      [&] {
        RequestHelper::RequestDelegate callback;
        if (!RequestHelper::getInstance().getRequest(requestId, callback)) return false;
        auto* answer = new IDataRecvBase;
        QSharedPointer<IDataBase> data(answer);
        answer->m_nValue = value;  // sign-extended: -1 stays -1
        return callback.invoke(code, data);
      },
      false);
}

QLINKCORE_EXPORT void broadcastMsg(int type, int value) {
  Guarded(
      "broadcastMsg",
      [&] {
        BROADCAST_DATA data(new IBroadcastLParam(qint64(value)));
        CKWBroadcastManager::getInstance().broadcastMsg(type, data);
        return true;
      },
      true);
}
}
