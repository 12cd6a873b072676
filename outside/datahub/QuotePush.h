// Quote pushes (command 105). Each requester holds at most one subscription, a copy of its
// last _APPLY_PUSH_FAV_DATA_. A line of the quote feed updates its stock's record in place;
// then every subscriber of that stock is pushed: sendData(id, 105, handle) over a
// _FIELD_DATA_SAFE_TAG_N naming the stocks that changed, with the subscription as the echo.
// Pushes to one subscriber are at most one per push interval: its first tick opens a window,
// and one push leaves when the window closes, carrying every stock that changed meanwhile
// (the requester reads the values from the records, so the last state always arrives). With
// an interval of 0 each tick is pushed at once. Everything here runs on the GUI thread.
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

class CQuotePush {
 public:
  CQuotePush(CStockTable& stocks, CGuiThread& gui, std::function<int()> intervalMs);

  // Replaces the requester's subscription (pushes still waiting for the old one are dropped).
  void Subscribe(unsigned int receiverId, const _APPLY_PUSH_FAV_DATA_& record);
  // Drops the requester's subscription and its waiting push.
  void Cancel(unsigned int receiverId);
  bool HasSubscribers() const { return !m_subscriptions.empty(); }

  // One line of the feed: {"code":"600000","market":1,"latest":..,"prev_close":..,"pe":..,
  // "pb":..}; a member that is absent keeps its value, a null "pe" or "pb" is no value.
  // False (logged) for a line that does not read or names a stock the centre does not know.
  bool ApplyLine(const std::string& line);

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
