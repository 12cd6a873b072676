// One chosen stock in the tag bar: its name and a close button. Dragged with the left button,
// it carries its identity number ("application/x-tagchip") to the bar, which reorders.
#pragma once

#include <QPoint>
#include <QWidget>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdialogs/StockInfo.h"

class QLabel;
class QToolButton;

class QDLGFORGE_EXPORT CTagChip : public QWidget {
  Q_OBJECT

 public:
  explicit CTagChip(QWidget* parent);

  // Shows `info`: the stock the close button removes.
  void setStockInfo(const STOCK_INFO& info);
  const STOCK_INFO& stockInfo() const { return m_stockInfo; }
  // Nonzero and unique among the chips of this process (a serial, never an address).
  quint64 identity() const { return m_identity; }

  static const char* mimeFormat() { return "application/x-tagchip"; }

 signals:
  void removeRequested(STOCK_INFO stockInfo);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QLabel* m_pTextLabel = nullptr;
  QToolButton* m_pCloseBtn = nullptr;
  STOCK_INFO m_stockInfo;
  QPoint m_pressPos;
  quint64 m_identity;
};
