// Quote pushes (command 105). Each requester holds at most one subscription, a copy of its
// last _APPLY_PUSH_FAV_DATA_. A tick of the quote feed updates its stock's record in place;
// then every subscriber of that stock is pushed: sendData(id, 105, handle) over a
// _FIELD_DATA_SAFE_TAG_N naming the stocks that changed, with the subscription as the echo.
// Pushes to one subscriber are at most one per push interval: its first tick opens a window,
// and one push leaves when the window closes, carrying every stock that changed meanwhile
// (the requester reads the values from the records, so the last state always arrives). With
// an interval of 0 the ticks applied together are pushed at once, one push per subscriber.
// Everything here runs on the GUI thread but ReadTick, which the feed's reader calls.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "StockDefine.h"
#include "datahub/RequestRecords.h"
#include "outside/datahub/GuiThread.h"
#include "outside/datahub/StockTable.h"

namespace datahub {

// One line of the feed as read: {"code":"600000","market":1,"latest":..,"prev_close":..,
// "pe":..,"pb":..}. A member that is absent keeps the record's value; a null "pe" or "pb" is
// no value.
struct CQuoteTick {
  enum Field { ABSENT, VALUE, NONE };  // NONE: null
  _STOCK_DEFINE stock;
  Field latest = ABSENT, prevClose = ABSENT, pe = ABSENT, pb = ABSENT;
  double latestValue = 0, prevCloseValue = 0, peValue = 0, pbValue = 0;

  // The later tick's members over this one's: what it leaves absent stays.
  void Merge(const CQuoteTick& later);
};

class CQuotePush {
 public:
  enum Verdict { TAKEN, UNKNOWN_STOCK, UNREADABLE };

  CQuotePush(CStockTable& stocks, CGuiThread& gui, std::function<int()> intervalMs);

  // Reads a line of the feed into `tick`. UNREADABLE for a line that is no such object, or
  // whose numbers no quote can hold: a price below 0 (a latest of 0: no trade yet), a
  // previous close at or below 0, any number that is not plausible (PlausibleNumber.h).
  // UNKNOWN_STOCK for a stock the table does not hold. Any thread: it reads only the
  // table's index, which never changes after loading.
  static Verdict ReadTick(const CStockTable& stocks, const std::string& line, CQuoteTick& tick);

  // Replaces the requester's subscription (pushes still waiting for the old one are dropped).
  void Subscribe(unsigned int receiverId, const _APPLY_PUSH_FAV_DATA_& record);
  // Drops the requester's subscription and its waiting push.
  void Cancel(unsigned int receiverId);
  bool HasSubscribers() const { return !m_subscriptions.empty(); }

  // One line, as if from the feed; false (logged) when ReadTick refuses it.
  bool ApplyLine(const std::string& line);
  // Ticks read by ReadTick: the records change, then the subscribers are pushed.
  void ApplyTicks(const std::vector<CQuoteTick>& ticks);

 private:
  struct CSubscription {
    _APPLY_PUSH_FAV_DATA_ record;
    std::set<_STOCK_DEFINE> stocks;
    unsigned generation = 0;
    std::vector<_STOCK_DEFINE> changed;  // since the last push, in order of arrival
    bool windowOpen = false;
  };

  void Push(unsigned int receiverId, unsigned generation);

  CStockTable& m_stocks;
  CGuiThread& m_gui;
  std::function<int()> m_intervalMs;
  std::map<unsigned int, CSubscription> m_subscriptions;
  unsigned m_nextGeneration = 1;
};

}  // namespace datahub
