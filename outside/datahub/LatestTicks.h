// The quote feed's ticks on their way from the reader's thread to the GUI thread: only the
// latest tick of each stock waits (a later one merged over the earlier), and at most one call
// that takes them is queued to the GUI thread at a time. However fast the feed sends, what
// waits is bounded by the stocks the centre knows, and the GUI thread takes everything waiting
// in one call per turn of its loop, so its timers and input keep their turns.
//
//   CLatestTicks ticks(gui, [&](std::vector<CQuoteTick>&& taken) { push.ApplyTicks(taken); });
//   ticks.Put(tick);  // on the reader's thread
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "outside/datahub/GuiThread.h"
#include "outside/datahub/QuotePush.h"

namespace datahub {

class CLatestTicks {
 public:
  CLatestTicks(CGuiThread& gui, std::function<void(std::vector<CQuoteTick>&&)> take);

  // Any thread: the tick waits (merged over one of its stock still waiting).
  void Put(const CQuoteTick& tick);

 private:
  // On the GUI thread: hands over the waiting ticks in the order their stocks first came.
  void Take();

  CGuiThread& m_gui;
  std::function<void(std::vector<CQuoteTick>&&)> m_take;
  std::mutex m_lock;
  std::vector<CQuoteTick> m_waiting;
  std::map<_STOCK_DEFINE, size_t> m_index;  // a stock's place in m_waiting
  bool m_takeQueued = false;
};

}  // namespace datahub
