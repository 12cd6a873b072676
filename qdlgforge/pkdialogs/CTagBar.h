// The stocks chosen in the add-stocks dialog, at most five, as a wrapping row of chips that
// the user closes or reorders by dragging. The chip order is the dialog's result; the second
// list keeps the keys in the order they were added or last touched, the last one being the
// stock the recommendations start from.
//
// Presence and removal go by key (market and code): the dialog names a stock from three
// sources (the caller's stocks, search results, table rows), and the same stock may come
// under different names.
#pragma once

#include <QVector>
#include <QWidget>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdialogs/StockInfo.h"

class CFlowLayout;
class CTagChip;
class QLabel;
class QMimeData;

class QDLGFORGE_EXPORT CTagBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxStocks = 5;

  explicit CTagBar(QWidget* parent = nullptr);

  // Adds a stock, or moves a present one (by key) to the front under this name; false for an
  // empty name, and for a sixth stock after the tip.
  bool addStock(const STOCK_INFO& info);
  // Makes the key the most recently touched one.
  void markRecent(const STOCK_INFO& info);
  void refreshChips();
  bool containsStock(const STOCK_DEFINE& stock) const;
  // The index of the chip with that identity number; kMaxStocks when none has it.
  int chipIndexOf(quint64 identity) const;
  // The index of the first visible chip at `point` (bar coordinates); kMaxStocks when none.
  int chipIndexAt(const QPoint& point) const;

  const QVector<STOCK_INFO>& stocks() const { return m_stocks; }
  const QVector<STOCK_DEFINE>& recentStocks() const { return m_recentStocks; }
  // Replaces both lists (the dialog's opening): the stocks in order, each marked recent.
  void setStocks(const QVector<STOCK_INFO>& stocks);
  CFlowLayout* flowLayout() const { return m_pFlowLayout; }
  CTagChip* chip(int index) const { return m_chips[index]; }

 public slots:
  // Removes the stock's key and signals the change (also when nothing was there).
  void removeStock(const STOCK_INFO& info);

 signals:
  void unCheckStock(STOCK_DEFINE stockInfo);
  void capacityChanged(bool bFull);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The chip indexes (from, to) of a drag over `position`, when it is a reorder.
  bool reorderOf(const QMimeData* mime, const QPoint& position, int& from, int& to) const;

  CFlowLayout* m_pFlowLayout = nullptr;
  CTagChip* m_chips[kMaxStocks] = {};
  QVector<STOCK_INFO> m_stocks;
  QVector<STOCK_DEFINE> m_recentStocks;
  QLabel* m_pEmptyTip = nullptr;
};
