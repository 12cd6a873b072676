/*
 * A chip that shows one stock's name with a close button and starts a drag carrying its identity
 * number. Identities come from a process-wide atomic counter, so each chip gets a distinct,
 * nonzero serial whatever thread builds it. Clicking close emits removeRequested with the stock
 * info stored at that moment.
 */
#include "qdlgforge/pkdialogs/CTagChip.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <atomic>

namespace {
// The counter starts at 1, which leaves 0 free for the bar to mean "no chip".
std::atomic<quint64> s_nextIdentity{1};
}

CTagChip::CTagChip(QWidget* parent) : QWidget(parent), m_identity(s_nextIdentity++) {
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(24);
  m_pTextLabel = new QLabel(this);
  m_pTextLabel->setObjectName("LabelTagChipText");
  m_pCloseBtn = new QToolButton(this);
  m_pCloseBtn->setObjectName("BtnTagChipClose");
  m_pCloseBtn->setAutoRaise(true);
  m_pCloseBtn->setCursor(Qt::PointingHandCursor);
  m_pCloseBtn->setFocusPolicy(Qt::NoFocus);
  m_pCloseBtn->setFixedSize(14, 14);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 2, 6, 2);
  layout->setSpacing(4);
  layout->addWidget(m_pTextLabel);
  layout->addWidget(m_pCloseBtn);
  // The lambda reads m_stockInfo at click time, so it sends whatever the last setStockInfo stored.
  connect(m_pCloseBtn, &QToolButton::clicked, this, [this] { emit removeRequested(m_stockInfo); });
}

void CTagChip::setStockInfo(const STOCK_INFO& info) {
  m_stockInfo = info;
  m_pTextLabel->setText(info.name);
}

void CTagChip::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // The base handler runs first. Only a left-button press records the point that the drag distance
  // is measured from.
  if (event->button() == Qt::LeftButton) m_pressPos = event->pos();
}

void CTagChip::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // A drag starts only after the left button has moved from the press point by at least the
  // platform's start-drag distance.
  if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return;
  auto* mime = new QMimeData;
  mime->setData(mimeFormat(), QByteArray::number(m_identity));
  QPixmap picture(size());
  picture.fill(Qt::transparent);
  // The drag image is the chip rendered with its children onto a transparent pixmap. The hot spot
  // at the cursor keeps the image under the pointer. exec blocks until the drop ends.
  render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->setHotSpot(event->pos());
  drag->setPixmap(picture);
  drag->exec(Qt::MoveAction);
}
