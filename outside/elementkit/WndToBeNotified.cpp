// The notified-window manager. It lives as a static object of the library; once that has
// ended, GetInstance answers null.
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "elementkit/WndToBeNotified.h"

IWndNeedToBeNotified::~IWndNeedToBeNotified() = default;
void IWndNeedToBeNotified::PreAuctionStatusChanged(unsigned int, long) {}
void IWndNeedToBeNotified::RtlineStatusChanged(unsigned int, long) {}

// registered holds one list per kind, in registration order and without duplicates. lock guards
// registered and followed and context.
struct CWndToBeNotifiedInterfaceMgr::CState {
  mutable std::mutex lock;
  std::map<int, std::vector<IWndNeedToBeNotified*>> registered;
  QPointer<QCoreApplication> followed;  // the application whose aboutToQuit delivers kind 0
  // context is the receiver of the aboutToQuit connection, so deleting it also breaks that
  // connection.
  QObject* context = nullptr;
};

namespace {
// Set when the holder's static object is destroyed, so that GetInstance answers null instead of
// handing out a destroyed manager.
std::atomic<bool> s_gone{false};
}  // namespace

struct CWndToBeNotifiedHolder {
  CWndToBeNotifiedInterfaceMgr manager;
  ~CWndToBeNotifiedHolder() { s_gone = true; }
};

CWndToBeNotifiedInterfaceMgr::CWndToBeNotifiedInterfaceMgr() : m_state(new CState()) {}

CWndToBeNotifiedInterfaceMgr::~CWndToBeNotifiedInterfaceMgr() {
  delete m_state->context;
  delete m_state;
}

CWndToBeNotifiedInterfaceMgr* CWndToBeNotifiedInterfaceMgr::GetInstance() {
  if (s_gone) return nullptr;
  static CWndToBeNotifiedHolder holder;
  // This runs on every call, so a manager first fetched before any Qt application existed begins
  // to follow one that is made later.
  holder.manager.FollowApplication();
  return &holder.manager;
}

void CWndToBeNotifiedInterfaceMgr::FollowApplication() {
  QCoreApplication* app = QCoreApplication::instance();
  std::lock_guard<std::mutex> guard(m_state->lock);
  if (!app || m_state->followed == app) return;
  delete m_state->context;  // its connection to an earlier application goes with it
  m_state->context = new QObject();
  m_state->followed = app;
  // The lambda captures this. That is sound only because the destructor deletes context, and the
  // connection with it, before the state goes.
  QObject::connect(app, &QCoreApplication::aboutToQuit, m_state->context,
                   [this] { NotifyAll(NEED_TO_BE_NOTIFIED_APP_QUIT); });
}

bool CWndToBeNotifiedInterfaceMgr::SetToBoNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_TYPE type,
                                                              IWndNeedToBeNotified* wnd) {
  if (!wnd) return false;
  std::lock_guard<std::mutex> guard(m_state->lock);
  // operator[] creates an empty list the first time a kind is seen.
  std::vector<IWndNeedToBeNotified*>& list = m_state->registered[type];
  if (std::find(list.begin(), list.end(), wnd) != list.end()) return false;
  list.push_back(wnd);
  return true;
}

bool CWndToBeNotifiedInterfaceMgr::RemoveNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_TYPE type, IWndNeedToBeNotified* wnd) {
  std::lock_guard<std::mutex> guard(m_state->lock);
  // operator[] here also leaves an empty list behind for a kind that has never been registered;
  // the call still answers false.
  std::vector<IWndNeedToBeNotified*>& list = m_state->registered[type];
  auto found = std::find(list.begin(), list.end(), wnd);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

bool CWndToBeNotifiedInterfaceMgr::IsRegistered(NEED_TO_BE_NOTIFIED_TYPE type, IWndNeedToBeNotified* wnd) const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  auto list = m_state->registered.find(type);
  return list != m_state->registered.end() &&
         std::find(list->second.begin(), list->second.end(), wnd) != list->second.end();
}

int CWndToBeNotifiedInterfaceMgr::NotifyAll(NEED_TO_BE_NOTIFIED_TYPE type) {
  std::vector<IWndNeedToBeNotified*> snapshot;
  {
    std::lock_guard<std::mutex> guard(m_state->lock);
    // The list is copied, so it may change while the loop below runs without invalidating it.
    snapshot = m_state->registered[type];
  }
  int saved = 0;
  // Outside the lock: a notified object may register or remove itself or others.
  for (IWndNeedToBeNotified* wnd : snapshot)
    if (IsRegistered(type, wnd) && wnd->NotifyToSaveData()) ++saved;
  return saved;
}
