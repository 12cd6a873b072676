#include "outside/datahub/QuotePush.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "CPackager.h"
#include "datahub/AnswerRecords.h"
#include "outside/datahub/AnswerDelivery.h"
#include "outside/datahub/DataHubSupport.h"

namespace datahub {
namespace {

// A number member into `value` and `present`: a number sets both, null clears `present`, an
// absent member changes nothing.
void ReadOptional(const QJsonObject& tick, const char* key, double& value, bool& present) {
  const QJsonValue v = tick.value(key);
  if (v.isDouble()) {
    value = v.toDouble();
    present = true;
  } else if (v.isNull()) {
    present = false;
  }
}

}  // namespace

CQuotePush::CQuotePush(CStockTable& stocks, CGuiThread& gui, std::function<int()> intervalMs)
    : m_stocks(stocks), m_gui(gui), m_intervalMs(std::move(intervalMs)) {}

void CQuotePush::Subscribe(unsigned int receiverId, const _APPLY_PUSH_FAV_DATA_& record) {
  CSubscription subscription;
  subscription.record = record;
  subscription.stocks.insert(record.vecStock.begin(), record.vecStock.end());
  subscription.generation = m_nextGeneration++;
  m_subscriptions[receiverId] = std::move(subscription);
}

void CQuotePush::Cancel(unsigned int receiverId) { m_subscriptions.erase(receiverId); }

bool CQuotePush::ApplyLine(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(line.data(), static_cast<int>(line.size())), &error);
  const QJsonObject tick = document.object();
  _STOCK_DEFINE key;
  if (!document.isObject() || !tick.value("code").isString() || !tick.value("market").isDouble() ||
      !CStockTable::MakeKey(tick.value("code").toString().toStdString(), tick.value("market").toInt(-1), key)) {
    LogLine(L"a quote line that does not read is left out: " + Wide(line.substr(0, 200)));
    return false;
  }
  STK_PER* record = m_stocks.Find(key);
  if (!record) {
    LogLine(L"a quote for a stock the centre does not know is left out: " + Wide(line.substr(0, 200)));
    return false;
  }
  if (tick.value("latest").isDouble() || tick.value("prev_close").isDouble()) record->bHasQuote = true;
  bool unused = true;
  ReadOptional(tick, "latest", record->quote.dLatest, unused);
  ReadOptional(tick, "prev_close", record->quote.dPrevClose, unused);
  ReadOptional(tick, "pe", record->dPe, record->bHasPe);
  ReadOptional(tick, "pb", record->dPb, record->bHasPb);

  // Who is pushed is settled first: a push may make its requester subscribe or cancel.
  const int interval = m_intervalMs();
  std::vector<std::pair<unsigned int, unsigned>> now;
  for (auto& [receiverId, subscription] : m_subscriptions) {
    if (!subscription.stocks.count(key)) continue;
    if (std::find(subscription.changed.begin(), subscription.changed.end(), key) == subscription.changed.end())
      subscription.changed.push_back(key);
    if (interval <= 0) {
      now.emplace_back(receiverId, subscription.generation);
    } else if (!subscription.windowOpen) {
      subscription.windowOpen = true;
      m_gui.PostAfter(interval,
                      [this, id = receiverId, generation = subscription.generation] { Push(id, generation); });
    }
  }
  for (const auto& [receiverId, generation] : now) Push(receiverId, generation);
  return true;
}

void CQuotePush::Push(unsigned int receiverId, unsigned generation) {
  auto found = m_subscriptions.find(receiverId);
  if (found == m_subscriptions.end() || found->second.generation != generation || found->second.changed.empty()) return;
  CSubscription& subscription = found->second;
  CComPtr<CPackager<_FIELD_DATA_SAFE_TAG_N>> body(new CPackager<_FIELD_DATA_SAFE_TAG_N>());
  body->m_data.vecStock.swap(subscription.changed);
  subscription.windowOpen = false;
  CComPtr<CPackager<_APPLY_PUSH_FAV_DATA_>> echo(new CPackager<_APPLY_PUSH_FAV_DATA_>(subscription.record));
  DeliverAnswer(receiverId, REQUEST_CMD_PUSH_FAV_DATA, body, echo);
}

}  // namespace datahub
