// Base of every object that asks the market-data centre for data. It takes a request id of
// its own when it is constructed, registers its receiveData under that id with the registry,
// and unregisters when it is destroyed. Answers arrive through QLinkCore's sendData.
#pragma once

#include <QSharedPointer>

#include "qshellkit/IDataBase.h"
#include "qshellkit/QShellKitGlobal.h"

class QSHELLKIT_EXPORT IDataRequestDelegate {
 public:
  IDataRequestDelegate();
  // A copy would share its source's id, and its destruction would unregister the source.
  IDataRequestDelegate(const IDataRequestDelegate&) = delete;
  IDataRequestDelegate& operator=(const IDataRequestDelegate&) = delete;
  virtual ~IDataRequestDelegate();

  // An answer to one of this object's requests; the base takes none.
  virtual bool receiveData(unsigned int code, QSharedPointer<IDataBase> data);

  // Registers receiveData under the request id; a second call changes nothing.
  void addRecvImpl();
  unsigned int dataID() const { return m_dataID; }

  static unsigned int makeRequestID();

 private:
  unsigned int m_dataID;
};
