// The process-wide broadcast bus. Numbered messages from the host reach every receiver
// registered for the type, synchronously on the calling thread: first the receivers whose id
// is in the show set, then the others, each pass in ascending id (construction) order.
//
// While a delivery runs, registrations and removals are queued and applied in order when it
// ends, and a further broadcast is refused. A receiver destroyed during a delivery is not
// called afterwards. Receivers may rename themselves or release the bus from inside a delivery.
//
// A delivery calls each receiver's table entry in place, without copying its callback or
// taking a lock per receiver: the tables cannot change under a delivery but for a release,
// whose emptied entries are kept until the delivery ends, and the show set and the pending
// removals are read again only when their version says they changed.
#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

#include "qshellkit/IBroadcastBase.h"
#include "qshellkit/KWDelegate.h"
#include "qshellkit/QShellKitGlobal.h"

class IBroadcastClass;

class QSHELLKIT_EXPORT CKWBroadcastManager : public QObject {
  Q_OBJECT

 public:
  static CKWBroadcastManager& getInstance();

  // False when the bus is released, a delivery is in progress, or no receiver ever
  // registered for the type; true otherwise, even when nobody is registered any more.
  bool broadcastMsg(int type, BROADCAST_DATA data);

  void Init();
  // Refuses every later broadcast and empties the receiver tables.
  void Release();
  // Empties the receiver table of every type; the types stay known.
  void releaseDelegate();

  void addShowId(const unsigned int& id);
  void removeShowId(const unsigned int& id);
  // For the GUI thread that delivers; the bus changes the set only under its own lock. Change
  // it with addShowId and removeShowId: a delivery in progress notices only those.
  QSet<unsigned int>& curStyleShowIds();

  // Renews the name stored with every registration of the receiver.
  void updataBroadCastName(IBroadcastClass* receiver);

 signals:
  void sg_broadcastMsg(unsigned int id, int type, BROADCAST_DATA data);
  void sg_broadcastFinish(int type);

 private slots:
  void onBroadcastMsg(unsigned int id, int type, BROADCAST_DATA data);
  void onBroadcastFinish(int type);

 private:
  friend class IBroadcastClass;
  using BroadcastDelegate = KWDelegate::delegate<bool(int, BROADCAST_DATA)>;

  struct ReceiverEntry {
    QString name;
    BroadcastDelegate callback;
    IBroadcastClass* receiver = nullptr;
  };

  // The id is read when the record is queued, while the receiver is certainly alive: a
  // removal is queued by a destructor, and the receiver is gone when the record is applied.
  struct PendingRegistration {
    IBroadcastClass* receiver;
    unsigned int id;
    QSet<int> types;
    bool add;
  };

  using ReceiverTable = QMap<unsigned int, ReceiverEntry>;

  // One receiver of the id list that a pass walks.
  struct DeliveryStep {
    unsigned int id;
    ReceiverEntry* entry;  // valid while m_tableVersion equals m_stepsTableVersion
    bool shown;            // in m_showIds, as of m_stepsStateVersion
    bool departing;        // removal queued, as of m_stepsStateVersion
  };

  // Marks a delivery in progress for as long as it lives, however the delivery ends.
  class Delivering;

  CKWBroadcastManager();
  ~CKWBroadcastManager() override;

  // True once the singleton has been destroyed at process exit.
  static bool isDestroyed();

  void addBroadCastDelegate(IBroadcastClass* receiver, const int& type);
  void addBroadCastDelegate(IBroadcastClass* receiver, const QSet<int>& types);
  void removeBroadCastDelegate(IBroadcastClass* receiver, const int& type);
  void removeBroadCastDelegate(IBroadcastClass* receiver, const QSet<int>& types);
  void dealSaveBroadcast();

  void deliverPass(int type, const BROADCAST_DATA& data, bool shown);
  void takeIdList(int type);
  void readStepStates();
  void readStepStatesLocked();
  ReceiverEntry* findEntry(int type, unsigned int id);

  bool queueWhileDelivering(const PendingRegistration& record);
  void insertEntries(IBroadcastClass* receiver, const QSet<int>& types);
  void removeEntries(unsigned int id, const QSet<int>& types);
  bool isDeparting(unsigned int id);
  void stateChanged();

  static std::atomic<bool> m_bBroadcastLocking;

  std::atomic<bool> m_bReleased{false};
  // Held for a whole delivery. Recursive, so that a receiver may rename itself or release
  // the bus from inside its delivery on the delivering thread. The standard one: Qt's
  // recursive mutex fails its fast path on every lock and unlock, an atomic step each, which
  // came to a fifth of the time of a broadcast to one receiver.
  std::recursive_mutex m_mutex;
  // Never copied, so a lookup never detaches it and an entry keeps its address until the
  // next change, which bumps m_tableVersion. Both under m_mutex.
  QMap<int, ReceiverTable> m_broadcastTable;
  quint64 m_tableVersion = 0;

  // The delivering thread's id list of the current pass, under m_mutex. Reused, so that a
  // broadcast allocates nothing.
  std::vector<DeliveryStep> m_steps;
  quint64 m_stepsTableVersion = 0;
  quint64 m_stepsStateVersion = 0;
  // Tables released by a receiver during its own delivery; the callback running at that
  // moment lives in one of them, so they are freed when the delivery ends.
  std::vector<ReceiverTable> m_retiredTables;

  // Guards the state used beside m_mutex: the show set, the pending list, the ids whose
  // removal is pending, and the changes of m_bBroadcastLocking. Taken after m_mutex, never
  // before it.
  QMutex m_stateMutex;
  QSet<unsigned int> m_showIds;
  QList<PendingRegistration> m_pendingList;
  QSet<unsigned int> m_departingIds;
  // Bumped under m_stateMutex whenever m_showIds or m_departingIds changes; a delivery reads
  // it without the lock to learn whether its copy of their states is still current.
  std::atomic<quint64> m_stateVersion{0};
};
