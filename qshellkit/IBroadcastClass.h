// Base of every broadcast receiver. A receiver registers message types with the bus and
// leaves the bus, for all of them, when it is destroyed. Each receiver has its own id, counted
// from 1 in the order of construction, which orders delivery.
#pragma once

#include <QSet>
#include <QString>

#include <atomic>

#include "qshellkit/IBroadcastBase.h"
#include "qshellkit/QShellKitGlobal.h"

class QSHELLKIT_EXPORT IBroadcastClass {
 public:
  IBroadcastClass();
  // A copy would share its source's id, and its destruction would unregister the source.
  IBroadcastClass(const IBroadcastClass&) = delete;
  IBroadcastClass& operator=(const IBroadcastClass&) = delete;
  virtual ~IBroadcastClass();

  // What the bus calls; forwards to recvBroadcast.
  virtual bool delegateBroadcast(int type, BROADCAST_DATA data);
  // The hook receivers override.
  virtual bool recvBroadcast(int type, BROADCAST_DATA data);

  // Registers with the bus (queued when a delivery is in progress), then remembers the types
  // for the destructor.
  void addRegisterBroadType(const int& type);
  void addRegisterBroadTypes(const QSet<int>& types);

  void setBroadName(const QString& name);
  const unsigned int& broadId() const { return m_broadId; }
  const QString& broadName() const { return m_broadName; }

  static unsigned int makeBroadcastId();

 private:
  static std::atomic<unsigned int> nextId;

  unsigned int m_broadId;
  QString m_broadName;
  QSet<int> m_broadTypes;
};
