/*
 * Turns quote-feed lines into updates of the stock table and, on the GUI thread, into batched
 * pushes to subscribers. ReadTick parses a line with ReadField into a CQuoteTick, Merge folds
 * ticks of one stock together, and ApplyTicks writes them into the table records through
 * SetOptional. ApplyTicks then marks the changed stocks on each subscription and either pushes at
 * once or opens a timed window posted to the GUI thread; Push sends the stocks gathered so far. A
 * generation number on each subscription lets a delayed Push notice that its subscription was
 * replaced or cancelled.
 */
#include "outside/datahub/QuotePush.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "CPackager.h"
#include "PlausibleNumber.h"
#include "datahub/AnswerRecords.h"
#include "outside/datahub/AnswerDelivery.h"
#include "outside/datahub/DataHubSupport.h"

namespace datahub {
namespace {

// A member into its field: a number (plausible, else the tick does not read), null (no value
// where `nullable`, else as if absent) or absent.
bool ReadField(const QJsonObject& object, const char* key, bool nullable, CQuoteTick::Field& field, double& value) {
  // An absent member returns true without touching field, which ReadTick has reset to ABSENT. A
  // null in a non-nullable member is treated the same way.
  const QJsonValue v = object.value(key);
  if (v.isUndefined()) return true;
  if (v.isNull()) {
    if (nullable) field = CQuoteTick::NONE;
    return true;
  }
  if (!v.isDouble() || !IsPlausibleNumber(v.toDouble())) return false;
  field = CQuoteTick::VALUE;
  value = v.toDouble();
  return true;
}

// ABSENT leaves target and present alone; NONE clears present but keeps the old target; VALUE sets
// both.
void SetOptional(CQuoteTick::Field field, double value, double& target, bool& present) {
  if (field == CQuoteTick::ABSENT) return;
  present = field == CQuoteTick::VALUE;
  if (present) target = value;
}

}  // namespace

// Example: an earlier tick with latest 10 and pe 5, merged with a later one with latest 11 and no
// pe, gives latest 11 and pe 5. A later null pe would make pe NONE.
void CQuoteTick::Merge(const CQuoteTick& later) {
  auto take = [](Field from, double fromValue, Field& to, double& toValue) {
    if (from == ABSENT) return;
    to = from;
    toValue = fromValue;
  };
  take(later.latest, later.latestValue, latest, latestValue);
  take(later.prevClose, later.prevCloseValue, prevClose, prevCloseValue);
  take(later.pe, later.peValue, pe, peValue);
  take(later.pb, later.pbValue, pb, pbValue);
}

CQuotePush::CQuotePush(CStockTable& stocks, CGuiThread& gui, std::function<int()> intervalMs)
    : m_stocks(stocks), m_gui(gui), m_intervalMs(std::move(intervalMs)) {}

CQuotePush::Verdict CQuotePush::ReadTick(const CStockTable& stocks, const std::string& line, CQuoteTick& tick) {
  tick = CQuoteTick();
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(line.data(), static_cast<int>(line.size())));
  // object() of a non-object document is empty, so the isObject test below still decides.
  const QJsonObject object = document.object();
  if (!document.isObject() || !object.value("code").isString() || !object.value("market").isDouble() ||
      !CStockTable::MakeKey(object.value("code").toString().toStdString(), object.value("market").toInt(-1),
                            tick.stock))
    return UNREADABLE;
  if (!ReadField(object, "latest", false, tick.latest, tick.latestValue) ||
      !ReadField(object, "prev_close", false, tick.prevClose, tick.prevCloseValue) ||
      !ReadField(object, "pe", true, tick.pe, tick.peValue) || !ReadField(object, "pb", true, tick.pb, tick.pbValue))
    return UNREADABLE;
  // No price is negative, and every stock has closed above 0; a latest of 0 is no trade yet.
  if ((tick.latest == CQuoteTick::VALUE && tick.latestValue < 0) ||
      (tick.prevClose == CQuoteTick::VALUE && tick.prevCloseValue <= 0))
    return UNREADABLE;
  // Find only looks the stock up; the records change later, in ApplyTicks.
  return stocks.Find(tick.stock) ? TAKEN : UNKNOWN_STOCK;
}

void CQuotePush::Subscribe(unsigned int receiverId, const _APPLY_PUSH_FAV_DATA_& record) {
  CSubscription subscription;
  subscription.record = record;
  subscription.stocks.insert(record.vecStock.begin(), record.vecStock.end());
  // Each subscription takes a fresh generation, so a push already posted for the replaced one is
  // dropped when it runs.
  subscription.generation = m_nextGeneration++;
  m_subscriptions[receiverId] = std::move(subscription);
}

void CQuotePush::Cancel(unsigned int receiverId) { m_subscriptions.erase(receiverId); }

bool CQuotePush::ApplyLine(const std::string& line) {
  CQuoteTick tick;
  switch (ReadTick(m_stocks, line, tick)) {
    case UNREADABLE:
      LogLine(L"a quote line that does not read is left out: " + Wide(line.substr(0, 200)));
      return false;
    case UNKNOWN_STOCK:
      LogLine(L"a quote for a stock the centre does not know is left out: " + Wide(line.substr(0, 200)));
      return false;
    case TAKEN: break;
  }
  ApplyTicks({tick});
  return true;
}

void CQuotePush::ApplyTicks(const std::vector<CQuoteTick>& ticks) {
  std::vector<_STOCK_DEFINE> changed;
  for (const CQuoteTick& tick : ticks) {
    STK_PER* record = m_stocks.Find(tick.stock);
    if (!record) continue;
    // bHasQuote is set here and not cleared. The flag from SetOptional is discarded for the two
    // prices, which ReadField never marks NONE.
    if (tick.latest == CQuoteTick::VALUE || tick.prevClose == CQuoteTick::VALUE) record->bHasQuote = true;
    bool unused = true;
    SetOptional(tick.latest, tick.latestValue, record->quote.dLatest, unused);
    SetOptional(tick.prevClose, tick.prevCloseValue, record->quote.dPrevClose, unused);
    SetOptional(tick.pe, tick.peValue, record->dPe, record->bHasPe);
    SetOptional(tick.pb, tick.pbValue, record->dPb, record->bHasPb);
    // A stock appears once in changed, however many of its ticks the batch holds.
    if (std::find(changed.begin(), changed.end(), tick.stock) == changed.end()) changed.push_back(tick.stock);
  }

  // Who is pushed is settled first: a push may make its requester subscribe or cancel.
  const int interval = m_intervalMs();
  std::vector<std::pair<unsigned int, unsigned>> now;
  for (auto& [receiverId, subscription] : m_subscriptions) {
    bool touched = false;
    for (const _STOCK_DEFINE& stock : changed) {
      if (!subscription.stocks.count(stock)) continue;
      touched = true;
      if (std::find(subscription.changed.begin(), subscription.changed.end(), stock) == subscription.changed.end())
        subscription.changed.push_back(stock);
    }
    if (!touched) continue;
    // Example: with an interval of 500, a tick for X at 0 ms opens the window and a tick for Y at
    // 300 ms only joins the list. One push at 500 ms carries X and Y.
    if (interval <= 0) {
      now.emplace_back(receiverId, subscription.generation);
    } else if (!subscription.windowOpen) {
      subscription.windowOpen = true;
      m_gui.PostAfter(interval,
                      [this, id = receiverId, generation = subscription.generation] { Push(id, generation); });
    }
  }
  for (const auto& [receiverId, generation] : now) Push(receiverId, generation);
}

void CQuotePush::Push(unsigned int receiverId, unsigned generation) {
  auto found = m_subscriptions.find(receiverId);
  // Nothing is sent when the subscription is gone, was replaced since the post, or has no changed
  // stocks.
  if (found == m_subscriptions.end() || found->second.generation != generation || found->second.changed.empty()) return;
  CSubscription& subscription = found->second;
  CComPtr<CPackager<_FIELD_DATA_SAFE_TAG_N>> body(new CPackager<_FIELD_DATA_SAFE_TAG_N>());
  // Swapping hands the list to the body and empties it; closing the window lets the next tick open
  // a new one.
  body->m_data.vecStock.swap(subscription.changed);
  subscription.windowOpen = false;
  CComPtr<CPackager<_APPLY_PUSH_FAV_DATA_>> echo(new CPackager<_APPLY_PUSH_FAV_DATA_>(subscription.record));
  DeliverAnswer(receiverId, REQUEST_CMD_PUSH_FAV_DATA, body, echo);
}

}  // namespace datahub
