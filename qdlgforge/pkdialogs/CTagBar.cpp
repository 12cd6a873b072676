/*
 * Keeps two lists: m_stocks, which is the chip order, and m_recentStocks, which holds keys by last
 * touch. Five chips are made once, and only their contents and visibility change after that.
 * refreshChips puts stock i on chip i and shows the empty tip when there are no stocks. setStocks
 * does not refresh the chips or emit anything, so its caller must call refreshChips.
 * Drag-reordering works only among this bar's own chips, which are found by the identity number
 * carried in the drag's data.
 */
#include "qdlgforge/pkdialogs/CTagBar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include "elementkit/ElementKit.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qdlgforge/pkdialogs/CFlowLayout.h"
#include "qdlgforge/pkdialogs/CTagChip.h"

// The empty tip is the flow layout's first item, ahead of the chips. Each chip starts hidden, and
// its close request goes straight to removeStock.
CTagBar::CTagBar(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setAttribute(Qt::WA_StyledBackground);
  m_pFlowLayout = new CFlowLayout(this, 6, 6);
  m_pFlowLayout->setContentsMargins(15, 0, 6, 6);
  m_pEmptyTip = new QLabel(QStringLiteral("暂未添加股票，您可点击选择股票"), this);
  m_pEmptyTip->setObjectName("labelEmptyStockTip");
  m_pEmptyTip->setFixedHeight(24);
  m_pFlowLayout->addWidget(m_pEmptyTip);
  for (CTagChip*& chip : m_chips) {
    chip = new CTagChip(this);
    connect(chip, &CTagChip::removeRequested, this, &CTagBar::removeStock);
    m_pFlowLayout->addWidget(chip);
    chip->hide();
  }
}

bool CTagBar::addStock(const STOCK_INFO& info) {
  if (info.name.isEmpty()) return false;
  // A stock already present by key moves to the front under the new name. For example, [A, B, C]
  // plus B under another name gives [B', A, C]. The count does not change, so no capacityChanged
  // is sent.
  for (int d = 0; d < m_stocks.size(); ++d) {
    if (!m_stocks[d].sameKey(info.stock)) continue;
    m_stocks.removeAt(d);
    m_stocks.prepend(info);
    markRecent(info);
    refreshChips();
    return true;
  }
  // capacityChanged is sent on every append. It carries true only when this append brings the
  // count to five, and false for counts one to four.
  if (m_stocks.size() < kMaxStocks) {
    m_stocks.append(info);
    emit capacityChanged(m_stocks.size() > kMaxStocks - 1);
    markRecent(info);
    refreshChips();
    return true;
  }
  // A sixth distinct stock gets a modal warning parented to the top-level window's native handle.
  // Nothing changes.
  DoModalCustomTipDlg(L"仅支持添加最多5个股票，请删除后重试。", L"提示", win32::WindowHandleOf(window()),
                      KW_CUSTOM_TIP_ICON_WARNING);
  return false;
}

void CTagBar::removeStock(const STOCK_INFO& info) {
  // The loop walks backwards so that removeAt never skips the entry that moves into the freed
  // index. Every entry with the key is removed.
  for (int i = m_stocks.size() - 1; i >= 0; --i)
    if (m_stocks[i].sameKey(info.stock)) m_stocks.removeAt(i);
  m_recentStocks.removeAll(info.stock);
  refreshChips();
  // The chips are refreshed before the signals go out, so listeners see the updated bar.
  emit capacityChanged(m_stocks.size() > kMaxStocks - 1);
  emit unCheckStock(info.stock);
}

void CTagBar::markRecent(const STOCK_INFO& info) {
  // Removing the key before appending it keeps each key at most once, and the last position holds
  // the most recent key.
  m_recentStocks.removeAll(info.stock);
  m_recentStocks.append(info.stock);
}

void CTagBar::refreshChips() {
  for (int i = 0; i < kMaxStocks; ++i) {
    if (i < m_stocks.size()) {
      m_chips[i]->setStockInfo(m_stocks[i]);
      m_chips[i]->show();
    } else {
      m_chips[i]->hide();
    }
  }
  m_pEmptyTip->setVisible(m_stocks.isEmpty());
}

void CTagBar::setStocks(const QVector<STOCK_INFO>& stocks) {
  // Stocks beyond the fifth are dropped.
  m_stocks = stocks.mid(0, kMaxStocks);
  m_recentStocks.clear();
  for (const STOCK_INFO& info : m_stocks) markRecent(info);
}

bool CTagBar::containsStock(const STOCK_DEFINE& stock) const {
  for (const STOCK_INFO& info : m_stocks)
    if (info.sameKey(stock)) return true;
  return false;
}

int CTagBar::chipIndexOf(quint64 identity) const {
  // Chip identities are never 0, so 0 can match nothing. kMaxStocks serves as the out-of-range
  // "none" index.
  if (identity == 0) return kMaxStocks;
  for (int i = 0; i < kMaxStocks; ++i)
    if (m_chips[i]->identity() == identity) return i;
  return kMaxStocks;
}

int CTagBar::chipIndexAt(const QPoint& point) const {
  for (int i = 0; i < kMaxStocks; ++i)
    if (m_chips[i]->isVisible() && m_chips[i]->geometry().contains(point)) return i;
  return kMaxStocks;
}

void CTagBar::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData() && event->mimeData()->hasFormat(CTagChip::mimeFormat())) event->acceptProposedAction();
}

bool CTagBar::reorderOf(const QMimeData* mime, const QPoint& position, int& from, int& to) const {
  if (!mime || !mime->hasFormat(CTagChip::mimeFormat())) return false;
  bool ok = false;
  const quint64 identity = mime->data(CTagChip::mimeFormat()).toULongLong(&ok);
  if (!ok || identity == 0) return false;
  from = chipIndexOf(identity);
  to = chipIndexAt(position);
  const int count = m_stocks.size();
  // Example with three stocks: dragging chip 0 onto chip 2 gives from 0 and to 2, which is
  // accepted. Dropping on empty space gives to 5, which is refused. A chip from another bar gives
  // from 5, which is also refused.
  return from < count && to < count && from != to;
}

void CTagBar::dragMoveEvent(QDragMoveEvent* event) {
  int from = 0, to = 0;
  // This check repeats on every move, so the cursor shows a move only while it is over another
  // occupied chip.
  if (reorderOf(event->mimeData(), event->pos(), from, to)) event->acceptProposedAction();
  else event->ignore();
}

void CTagBar::dropEvent(QDropEvent* event) {
  int from = 0, to = 0;
  if (!reorderOf(event->mimeData(), event->pos(), from, to)) {
    event->ignore();
    return;
  }
  // QVector::move(0, 2) turns [A, B, C] into [B, C, A]. The recent list is left as it was.
  m_stocks.move(from, to);
  refreshChips();
  event->acceptProposedAction();
}
