#include "qshellkit/CKWBroadcastManager.h"

#include <QMetaType>
#include <QMutexLocker>

#include "qshellkit/IBroadcastClass.h"

namespace {

std::atomic<bool> s_busDestroyed{false};

}  // namespace

// Marks a delivery from its first id list to its end, however it ends (a receiver's exception
// included), so the bus never stays locked. Lives under m_mutex. Setting and clearing the mark
// share their m_stateMutex turn with the reads that must go with them.
class CKWBroadcastManager::Delivering {
 public:
  // Takes the first pass's id list; the show set and the pending removals are read with the
  // mark set, so any later change counts as made during the delivery.
  Delivering(CKWBroadcastManager& bus, int type, bool& pendingAtEnd) : m_bus(bus), m_pendingAtEnd(pendingAtEnd) {
    m_bus.takeIdList(type);
    QMutexLocker lock(&m_bus.m_stateMutex);
    m_bBroadcastLocking = true;
    m_bus.readStepStatesLocked();
  }
  // Once the mark is clear nothing more is queued, so the records queued by then are all that
  // the delivery leaves to apply.
  ~Delivering() {
    {
      QMutexLocker lock(&m_bus.m_stateMutex);
      m_bBroadcastLocking = false;
      m_pendingAtEnd = !m_bus.m_pendingList.isEmpty();
    }
    m_bus.m_retiredTables.clear();
    m_bus.m_steps.clear();
  }
  Delivering(const Delivering&) = delete;
  Delivering& operator=(const Delivering&) = delete;

 private:
  CKWBroadcastManager& m_bus;
  bool& m_pendingAtEnd;
};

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
  bool pending = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_broadcastTable.contains(type)) return false;
    Delivering delivering(*this, type, pending);

    deliverPass(type, data, true);
    // Taken again only when a receiver released the tables meanwhile: nothing else changes
    // them during a delivery.
    if (m_stepsTableVersion != m_tableVersion) {
      takeIdList(type);
      readStepStates();
    }
    deliverPass(type, data, false);
    onBroadcastFinish(type);
  }
  if (pending) dealSaveBroadcast();
  return true;
}

// Calls, in id order, the receivers that are in the show set (or, for the second pass, are
// not), skipping those destroyed meanwhile. Membership is tested at each id.
void CKWBroadcastManager::deliverPass(int type, const BROADCAST_DATA& data, bool shown) {
  for (const DeliveryStep& step : m_steps) {
    if (m_stateVersion.load(std::memory_order_acquire) != m_stepsStateVersion) readStepStates();
    if (step.shown != shown || step.departing) continue;
    ReceiverEntry* entry = m_stepsTableVersion == m_tableVersion ? step.entry : findEntry(type, step.id);
    if (entry) entry->callback.invoke(type, data);
  }
}

void CKWBroadcastManager::takeIdList(int type) {
  m_steps.clear();
  m_stepsTableVersion = m_tableVersion;
  auto table = m_broadcastTable.find(type);
  if (table == m_broadcastTable.end()) return;
  for (auto entry = table->begin(); entry != table->end(); ++entry) {
    m_steps.push_back({entry.key(), &entry.value(), false, false});
  }
}

void CKWBroadcastManager::readStepStates() {
  QMutexLocker lock(&m_stateMutex);
  readStepStatesLocked();
}

void CKWBroadcastManager::readStepStatesLocked() {
  m_stepsStateVersion = m_stateVersion.load(std::memory_order_relaxed);
  const bool anyDeparting = !m_departingIds.isEmpty();
  for (DeliveryStep& step : m_steps) {
    step.shown = m_showIds.contains(step.id);
    step.departing = anyDeparting && m_departingIds.contains(step.id);
  }
}

CKWBroadcastManager::ReceiverEntry* CKWBroadcastManager::findEntry(int type, unsigned int id) {
  auto table = m_broadcastTable.find(type);
  if (table == m_broadcastTable.end()) return nullptr;
  auto entry = table->find(id);
  return entry == table->end() ? nullptr : &entry.value();
}

// The queued path: one message to one receiver from the event loop, outside any broadcast.
// Its callback is copied and called outside the lock.
void CKWBroadcastManager::onBroadcastMsg(unsigned int id, int type, BROADCAST_DATA data) {
  BroadcastDelegate callback;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (isDeparting(id)) return;  // destroyed during a delivery
    const ReceiverEntry* entry = findEntry(type, id);
    if (!entry) return;
    callback = entry->callback;
  }
  callback.invoke(type, std::move(data));
}

void CKWBroadcastManager::onBroadcastFinish(int) {}

void CKWBroadcastManager::Init() {}

void CKWBroadcastManager::Release() {
  m_bReleased = true;
  releaseDelegate();
}

void CKWBroadcastManager::releaseDelegate() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ++m_tableVersion;
  // Holding m_mutex while a delivery is marked means the call comes from inside that delivery.
  const bool fromDelivery = m_bBroadcastLocking;
  for (auto table = m_broadcastTable.begin(); table != m_broadcastTable.end(); ++table) {
    if (fromDelivery && !table->isEmpty()) m_retiredTables.push_back(std::move(*table));
    table->clear();  // the type key stays
  }
}

void CKWBroadcastManager::addShowId(const unsigned int& id) {
  QMutexLocker lock(&m_stateMutex);
  m_showIds.insert(id);
  stateChanged();
}

void CKWBroadcastManager::removeShowId(const unsigned int& id) {
  QMutexLocker lock(&m_stateMutex);
  if (!m_showIds.isEmpty()) m_showIds.remove(id);
  stateChanged();
}

QSet<unsigned int>& CKWBroadcastManager::curStyleShowIds() { return m_showIds; }

void CKWBroadcastManager::updataBroadCastName(IBroadcastClass* receiver) {
  if (!receiver) return;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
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
  if (!record.add) {
    m_departingIds.insert(record.id);
    stateChanged();
  }
  return true;
}

void CKWBroadcastManager::insertEntries(IBroadcastClass* receiver, const QSet<int>& types) {
  const unsigned int id = receiver->broadId();
  {
    QMutexLocker state(&m_stateMutex);
    m_showIds.insert(id);
    stateChanged();
  }
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ++m_tableVersion;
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
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ++m_tableVersion;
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
      stateChanged();
    }
  }
}

bool CKWBroadcastManager::isDeparting(unsigned int id) {
  QMutexLocker lock(&m_stateMutex);
  return m_departingIds.contains(id);
}

// Under m_stateMutex, after changing m_showIds or m_departingIds.
void CKWBroadcastManager::stateChanged() { m_stateVersion.fetch_add(1, std::memory_order_release); }
