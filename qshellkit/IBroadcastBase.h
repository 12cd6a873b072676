// Broadcast payloads. The sender creates one on the heap and wraps it at once in a
// BROADCAST_DATA; every receiver gets the same shared payload and the last holder frees it.
// A receiver that needs the value narrows the payload with dynamic_cast.
#pragma once

#include <QMetaType>
#include <QSharedPointer>

#include "qshellkit/QShellKitGlobal.h"

class QSHELLKIT_EXPORT IBroadcastBase {
 public:
  IBroadcastBase() = default;
  IBroadcastBase(const IBroadcastBase&) = default;
  IBroadcastBase& operator=(const IBroadcastBase&) = default;

 private:
  // Anchors the vtable and typeinfo in QShellKit.
  virtual void Func();

 public:
  virtual ~IBroadcastBase();
};

// A payload carrying one signed 64-bit value.
class QSHELLKIT_EXPORT IBroadcastLParam : public IBroadcastBase {
 public:
  explicit IBroadcastLParam(const qint64& lParam);
  IBroadcastLParam(const IBroadcastLParam&) = default;
  IBroadcastLParam& operator=(const IBroadcastLParam&) = default;
  ~IBroadcastLParam() override;

  qint64 m_lParam;
};

typedef QSharedPointer<IBroadcastBase> BROADCAST_DATA;
Q_DECLARE_METATYPE(BROADCAST_DATA)
