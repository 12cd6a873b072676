// ElementKit's notified-window manager: objects that must act when the client reaches a
// certain moment register an IWndNeedToBeNotified for that kind of notification. Kind 0 is
// delivered when the Qt application is about to quit (its aboutToQuit), so that what must
// outlive the process is saved.
#pragma once

#include "OutsideExport.h"

enum NEED_TO_BE_NOTIFIED_TYPE {
  NEED_TO_BE_NOTIFIED_APP_QUIT = 0,  // the application is about to quit
};

class OUTSIDE_API IWndNeedToBeNotified {
 public:
  virtual ~IWndNeedToBeNotified();
  // The notification: save what must be kept; true when it was saved.
  virtual bool NotifyToSaveData() = 0;
  // Refresh what is shown.
  virtual void NotifyToRefresh() = 0;
  // A state of the client changed (kind, value).
  virtual void NotifyStateChanged(int kind, int value) = 0;
  // The market's pre-auction and real-time line states; ignored unless overridden.
  virtual void PreAuctionStatusChanged(unsigned int market, long status);
  virtual void RtlineStatusChanged(unsigned int market, long status);
};

class OUTSIDE_API CWndToBeNotifiedInterfaceMgr {
 public:
  // The process's manager, made on first use; null once it has gone at the process's end, so
  // an object ended later never reaches a destroyed manager. The first call with a Qt
  // application (and the first after a new one) ties kind 0 to the application's aboutToQuit.
  static CWndToBeNotifiedInterfaceMgr* GetInstance();

  // Registers the interface for the kind (once; false for null or when already there).
  bool SetToBoNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_TYPE type, IWndNeedToBeNotified* wnd);
  // False when it was not registered.
  bool RemoveNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_TYPE type, IWndNeedToBeNotified* wnd);
  bool IsRegistered(NEED_TO_BE_NOTIFIED_TYPE type, IWndNeedToBeNotified* wnd) const;
  // Delivers the kind: NotifyToSaveData of each interface registered for it, the first
  // registered first (one that a notified object removes meanwhile is skipped). The number
  // that answered true.
  int NotifyAll(NEED_TO_BE_NOTIFIED_TYPE type);

 private:
  friend struct CWndToBeNotifiedHolder;
  CWndToBeNotifiedInterfaceMgr();
  ~CWndToBeNotifiedInterfaceMgr();
  CWndToBeNotifiedInterfaceMgr(const CWndToBeNotifiedInterfaceMgr&) = delete;
  CWndToBeNotifiedInterfaceMgr& operator=(const CWndToBeNotifiedInterfaceMgr&) = delete;
  void FollowApplication();

  struct CState;
  CState* m_state;
};
