#include "outside/datahub/LatestTicks.h"

namespace datahub {

CLatestTicks::CLatestTicks(CGuiThread& gui, std::function<void(std::vector<CQuoteTick>&&)> take)
    : m_gui(gui), m_take(std::move(take)) {}

void CLatestTicks::Put(const CQuoteTick& tick) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_index.find(tick.stock);
  if (found != m_index.end()) {
    m_waiting[found->second].Merge(tick);
  } else {
    m_index.emplace(tick.stock, m_waiting.size());
    m_waiting.push_back(tick);
  }
  if (m_takeQueued) return;
  m_takeQueued = true;
  m_gui.Post([this] { Take(); });
}

void CLatestTicks::Take() {
  std::vector<CQuoteTick> taken;
  {
    // Ticks that come while these are applied wait for the next call, a later turn.
    std::lock_guard<std::mutex> guard(m_lock);
    taken.swap(m_waiting);
    m_index.clear();
    m_takeQueued = false;
  }
  if (!taken.empty()) m_take(std::move(taken));
}

}  // namespace datahub
