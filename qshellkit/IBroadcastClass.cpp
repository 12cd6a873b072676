#include "qshellkit/IBroadcastClass.h"

#include <utility>

#include "qshellkit/CKWBroadcastManager.h"

std::atomic<unsigned int> IBroadcastClass::nextId{0};

unsigned int IBroadcastClass::makeBroadcastId() { return ++nextId; }

IBroadcastClass::IBroadcastClass() : m_broadId(makeBroadcastId()) {}

IBroadcastClass::~IBroadcastClass() {
  // A receiver that outlives the bus at process exit must not touch it; one that never
  // registered has nothing to undo (and must not create the bus on its way out).
  if (m_broadTypes.isEmpty() || CKWBroadcastManager::isDestroyed()) return;
  CKWBroadcastManager::getInstance().removeBroadCastDelegate(this, m_broadTypes);
}

// The payload is handed on, not copied: one reference per receiver call is enough.
bool IBroadcastClass::delegateBroadcast(int type, BROADCAST_DATA data) { return recvBroadcast(type, std::move(data)); }

bool IBroadcastClass::recvBroadcast(int, BROADCAST_DATA) { return true; }

void IBroadcastClass::addRegisterBroadType(const int& type) {
  CKWBroadcastManager::getInstance().addBroadCastDelegate(this, type);
  m_broadTypes.insert(type);
}

void IBroadcastClass::addRegisterBroadTypes(const QSet<int>& types) {
  CKWBroadcastManager::getInstance().addBroadCastDelegate(this, types);
  m_broadTypes.unite(types);
}

void IBroadcastClass::setBroadName(const QString& name) {
  m_broadName = name;
  CKWBroadcastManager::getInstance().updataBroadCastName(this);
}
