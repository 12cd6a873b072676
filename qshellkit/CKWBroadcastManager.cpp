#include "qshellkit/CKWBroadcastManager.h"

#include <QMetaType>
#include <QMutexLocker>

#include "qshellkit/IBroadcastClass.h"

namespace {

std::atomic<bool> s_busDestroyed{false};

// Marks the end of a delivery however it ends, a receiver's exception included, so the bus
// never stays locked.
class DeliveryScope {
 public:
  explicit DeliveryScope(std::atomic<bool>& flag, QMutex& stateMutex) : m_flag(flag), m_stateMutex(stateMutex) {
    QMutexLocker lock(&m_stateMutex);
    m_flag = true;
  }
  ~DeliveryScope() {
    QMutexLocker lock(&m_stateMutex);
    m_flag = false;
  }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;

 private:
  std::atomic<bool>& m_flag;
  QMutex& m_stateMutex;
};

}  // namespace

std::atomic<bool> CKWBroadcastManager::m_bBroadcastLocking{false};

CKWBroadcastManager& CKWBroadcastManager::getInstance() {
  static CKWBroadcastManager instance;
  return instance;
}

CKWBroadcastManager::CKWBroadcastManager() : QObject(nullptr) {
  qRegisterMetaType<BROADCAST_DATA>("BROADCAST_DATA");
  connect(this, &CKWBroadcastManager::sg_broadcastMsg, this, &CKWBroadcastManager::onBroadcastMsg,
          Qt::QueuedConnection);
  connect(this, &CKWBroadcastManager::sg_broadcastFinish, this, &CKWBroadcastManager::onBroadcastFinish,
          Qt::QueuedConnection);
}

CKWBroadcastManager::~CKWBroadcastManager() { s_busDestroyed = true; }

bool CKWBroadcastManager::isDestroyed() { return s_busDestroyed; }

bool CKWBroadcastManager::broadcastMsg(int type, BROADCAST_DATA data) {
  if (m_bReleased || m_bBroadcastLocking) return false;
  {
    QMutexLocker lock(&m_mutex);
    auto table = m_broadcastTable.constFind(type);
    if (table == m_broadcastTable.constEnd()) return false;
    DeliveryScope delivering(m_bBroadcastLocking, m_stateMutex);

    const QList<unsigned int> firstPass = table->keys();
    for (unsigned int id : firstPass) {
      if (isShowId(id)) onBroadcastMsg(id, type, data);
    }
    // Taken again: a receiver may have released the tables meanwhile.
    const QList<unsigned int> secondPass = m_broadcastTable.value(type).keys();
    for (unsigned int id : secondPass) {
      if (!isShowId(id)) onBroadcastMsg(id, type, data);
    }
    onBroadcastFinish(type);
  }
  dealSaveBroadcast();
  return true;
}

void CKWBroadcastManager::onBroadcastMsg(unsigned int id, int type, BROADCAST_DATA data) {
  BroadcastDelegate callback;
  {
    QMutexLocker lock(&m_mutex);
    if (isDeparting(id)) return;  // destroyed during this delivery
    auto table = m_broadcastTable.constFind(type);
    if (table == m_broadcastTable.constEnd()) return;
    auto entry = table->constFind(id);
    if (entry == table->constEnd()) return;
    callback = entry->callback;
  }
  callback.invoke(type, data);
}

void CKWBroadcastManager::onBroadcastFinish(int) {}

void CKWBroadcastManager::Init() {}

void CKWBroadcastManager::Release() {
  m_bReleased = true;
  releaseDelegate();
}

void CKWBroadcastManager::releaseDelegate() {
  QMutexLocker lock(&m_mutex);
  for (auto table = m_broadcastTable.begin(); table != m_broadcastTable.end(); ++table) table->clear();
}

void CKWBroadcastManager::addShowId(const unsigned int& id) {
  QMutexLocker lock(&m_stateMutex);
  m_showIds.insert(id);
}

void CKWBroadcastManager::removeShowId(const unsigned int& id) {
  QMutexLocker lock(&m_stateMutex);
  if (!m_showIds.isEmpty()) m_showIds.remove(id);
}

QSet<unsigned int>& CKWBroadcastManager::curStyleShowIds() { return m_showIds; }

void CKWBroadcastManager::updataBroadCastName(IBroadcastClass* receiver) {
  if (!receiver) return;
  QMutexLocker lock(&m_mutex);
  for (auto table = m_broadcastTable.begin(); table != m_broadcastTable.end(); ++table) {
    auto entry = table->find(receiver->broadId());
    if (entry != table->end()) entry->name = receiver->broadName();
  }
}

void CKWBroadcastManager::addBroadCastDelegate(IBroadcastClass* receiver, const int& type) {
  addBroadCastDelegate(receiver, QSet<int>{type});
}

void CKWBroadcastManager::addBroadCastDelegate(IBroadcastClass* receiver, const QSet<int>& types) {
  if (types.isEmpty() || !receiver) return;
  if (queueWhileDelivering({receiver, receiver->broadId(), types, true})) return;
  insertEntries(receiver, types);
}

void CKWBroadcastManager::removeBroadCastDelegate(IBroadcastClass* receiver, const int& type) {
  removeBroadCastDelegate(receiver, QSet<int>{type});
}

void CKWBroadcastManager::removeBroadCastDelegate(IBroadcastClass* receiver, const QSet<int>& types) {
  if (types.isEmpty() || !receiver) return;
  if (queueWhileDelivering({receiver, receiver->broadId(), types, false})) return;
  removeEntries(receiver->broadId(), types);
}

bool CKWBroadcastManager::queueWhileDelivering(const PendingRegistration& record) {
  QMutexLocker lock(&m_stateMutex);
  if (!m_bBroadcastLocking) return false;
  m_pendingList.append(record);
  // Only a destructor removes a receiver: skip it for the rest of the delivery.
  if (!record.add) m_departingIds.insert(record.id);
  return true;
}

void CKWBroadcastManager::insertEntries(IBroadcastClass* receiver, const QSet<int>& types) {
  const unsigned int id = receiver->broadId();
  {
    QMutexLocker state(&m_stateMutex);
    m_showIds.insert(id);
  }
  QMutexLocker lock(&m_mutex);
  for (int type : types) {
    auto& table = m_broadcastTable[type];
    if (table.contains(id)) continue;  // the first registration stays, name included
    ReceiverEntry& entry = table[id];
    entry.name = receiver->broadName();
    entry.callback.add(new KWDelegate::local::MemberCallback<IBroadcastClass, bool(int, BROADCAST_DATA)>(
        receiver, &IBroadcastClass::delegateBroadcast, KWDelegate::CALLBACK_NOT_OWNED));
    entry.receiver = receiver;
  }
}

void CKWBroadcastManager::removeEntries(unsigned int id, const QSet<int>& types) {
  QMutexLocker lock(&m_mutex);
  for (int type : types) {
    auto table = m_broadcastTable.find(type);
    if (table != m_broadcastTable.end()) table->remove(id);  // the type key stays
  }
}

void CKWBroadcastManager::dealSaveBroadcast() {
  QList<PendingRegistration> pending;
  {
    QMutexLocker lock(&m_stateMutex);
    if (m_bBroadcastLocking || m_pendingList.isEmpty()) return;
    pending.swap(m_pendingList);
  }
  for (const PendingRegistration& record : pending) {
    if (queueWhileDelivering(record)) continue;  // another delivery began meanwhile
    if (record.add) {
      // A receiver registered and destroyed within one delivery never joins the tables.
      if (!isDeparting(record.id)) insertEntries(record.receiver, record.types);
    } else {
      removeEntries(record.id, record.types);
      QMutexLocker lock(&m_stateMutex);
      m_departingIds.remove(record.id);
    }
  }
}

bool CKWBroadcastManager::isShowId(unsigned int id) {
  QMutexLocker lock(&m_stateMutex);
  return m_showIds.contains(id);
}

bool CKWBroadcastManager::isDeparting(unsigned int id) {
  QMutexLocker lock(&m_stateMutex);
  return m_departingIds.contains(id);
}
