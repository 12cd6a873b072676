// Data-request payloads. The sender of an answer creates one on the heap, wraps it at once in
// a QSharedPointer<IDataBase>, and the last holder frees it. A requester narrows the payload
// with dynamic_cast.
#pragma once

#include <QSharedPointer>

#include "qshellkit/QShellKitGlobal.h"

class QSHELLKIT_EXPORT IDataBase {
 public:
  IDataBase() = default;
  IDataBase(const IDataBase&) = default;
  IDataBase& operator=(const IDataBase&) = default;

 private:
  // Anchors the vtable and typeinfo in QShellKit.
  virtual void Func();

 public:
  virtual ~IDataBase();
};

// An answer carrying one signed 64-bit value; the creator sets it right after construction.
class QSHELLKIT_EXPORT IDataRecvBase : public IDataBase {
 public:
  IDataRecvBase() = default;
  IDataRecvBase(const IDataRecvBase&) = default;
  IDataRecvBase& operator=(const IDataRecvBase&) = default;
  ~IDataRecvBase() override;

  qint64 m_nValue = 0;
};
