/*
 * Paints the comparison table and handles mouse input on its heading row. Row 0 gets the module
 * and settings cell, the item and highlight cell, one cell per stock with a delete icon, and the
 * add cell. hitTest maps a mouse position to one of these parts. headerEvent keeps the hovered
 * part and column, shows or hides the tip label and emits signals that CStockPKList turns into
 * actions. Colours, fonts and icons come from loadPalette, which has to run before painting.
 */
#include "qdlgforge/pklist/StockPKDelegate.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pklist/StockPKModel.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

const int kIconSize = 14;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// The same text is drawn in paintHeader and measured in headerEvent, so the drawn text and its
// click area have the same width.
QString highlightText() { return QStringLiteral("高亮最优"); }

// The two halves overlap by 6 pixels near the middle. Example: in a 60-pixel heading, the upper
// line covers 3 to 32 and the lower line covers 27 to 56.
QRect upperLine(const QRect& rect) { return QRect(rect.left(), rect.top() + 3, rect.width(), rect.height() / 2); }
QRect lowerLine(const QRect& rect) {
  return QRect(rect.left(), rect.top() + rect.height() / 2 - 3, rect.width(), rect.height() / 2);
}
// The setting icon sits 29 pixels from the right edge and is centred vertically. In a 60-pixel
// heading its top is at 23.
QRect settingIconRect(const QRect& rect) {
  return QRect(rect.right() - 29, rect.top() + (rect.height() - kIconSize) / 2, kIconSize, kIconSize);
}
QRect deleteIconRect(const QRect& rect) { return QRect(rect.right() - 20, rect.top() + 5, 15, 15); }

// The option only gives a const widget, so the cast is needed to change the view's cursor.
void setCursorOn(const QStyleOptionViewItem& option, Qt::CursorShape shape) {
  if (QWidget* widget = const_cast<QWidget*>(option.widget)) widget->setCursor(shape);
}

}  // namespace

StockPKDelegate::StockPKDelegate(CStockPKDataManager& manager, QObject* parent)
    : QStyledItemDelegate(parent), m_manager(manager) {}

StockPKDelegate::~StockPKDelegate() = default;

QString StockPKDelegate::tipText() {
  return QStringLiteral(
      "部分指标由于在不同企业之间不存在可比性，或为中性指标，故\n不支持最优高亮。\n"
      "高亮数据仅供投资参考，适用于一般情况，不具有绝对性，需结\n合其他财务指标及公司具体情况分析。");
}

// Colours keep their previous value when the palette lacks the key. Images take whatever the
// palette returns, and drawIcon skips a null one.
void StockPKDelegate::loadPalette() {
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE(0));
  if (!palette) return;
  m_pCheckedImage = palette->getCustomImage(QStringLiteral("StockPKList.checkbox_Checked"));
  m_pUncheckedImage = palette->getCustomImage(QStringLiteral("StockPKList.checkbox_UnChecked"));
  m_pDeleteNormalImage = palette->getCustomImage(QStringLiteral("StockPKList.deleteNormal"));
  m_pDeleteHoverImage = palette->getCustomImage(QStringLiteral("StockPKList.deleteHover"));
  m_pAddNormalImage = palette->getCustomImage(QStringLiteral("StockPKList.addNormal"));
  m_pAddHoverImage = palette->getCustomImage(QStringLiteral("StockPKList.addHover"));
  m_pSettingNormalImage = palette->getCustomImage(QStringLiteral("StockPKList.settingNormal"));
  m_pSettingHoverImage = palette->getCustomImage(QStringLiteral("StockPKList.settingHover"));
  m_pTipNormalImage = palette->getCustomImage(QStringLiteral("StockPKList.tipNormal"));
  const auto color = [&palette](const char* key, QColor& into) {
    if (QColor* found = palette->getCustomColor(QString::fromLatin1(key))) into = *found;
  };
  color("qDlg.titleTextColor", m_titleTextColor);
  color("StockPKList.HighlightText", m_highlightTextColor);
  color("basic.color_positive", m_positiveColor);
  color("basic.color_negative", m_negativeColor);
  color("qDlg.borderColor", m_borderColor);
  color("StockPKList.CellSelectedBgColor", m_selectedBgColor);
  color("qDlg.bkColor", m_bkColor);
  color("addPKStocksDlg.btnSelectPK", m_stockTitleColor);
  m_pTextFont = palette->getCustomFont(QStringLiteral("TextFont.Font9"));
}

// Called from CStockPKList's leaveEvent and before a heading click is acted on.
void StockPKDelegate::resetHover() {
  m_nHoverPart = HoverNone;
  m_nHoverColumn = -1;
  if (m_pTipLabel) m_pTipLabel->hide();
}

void StockPKDelegate::drawIcon(QPainter* painter, const QPoint& at, const QImage* image) const {
  if (!image || image->isNull()) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->drawImage(QRect(at, QSize(kIconSize, kIconSize)), *image);
  painter->restore();
}

// Bottom and right borders; `rightInset` moves the right border (and the bottom border's end)
// that many pixels inside the cell.
void StockPKDelegate::drawBorders(QPainter* painter, const QRect& rect, bool header, int rightInset) const {
  if (header) painter->setPen(QPen(QBrush(m_borderColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  else painter->setPen(m_borderColor);
  const int right = rect.right() - rightInset;
  painter->drawLine(QPoint(rect.left(), rect.bottom()), QPoint(right, rect.bottom()));
  painter->drawLine(QPoint(right, rect.top()), QPoint(right, rect.bottom()));
}

// Row 0 is the heading. Every other row is an item or section row.
void StockPKDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (m_pTextFont) painter->setFont(*m_pTextFont);
  if (index.row() == 0)
    paintHeader(painter, option.rect, index.column(), index.model()->columnCount(), index.data().toString());
  else paintDataRow(painter, option, index);
  painter->restore();
}

void StockPKDelegate::paintHeader(QPainter* painter, const QRect& rect, int column, int columnCount,
                                  const QString& text) const {
  if (column == 0) {
    painter->fillRect(rect, m_selectedBgColor);
    drawBorders(painter, rect, true, 0);
    painter->setPen(m_titleTextColor);
    painter->drawText(rect.adjusted(15, 0, 0, 0), kLeft, QStringLiteral("模块"));
    const bool hover = m_nHoverPart == HoverSetting && m_nHoverColumn == 0;
    drawIcon(painter, settingIconRect(rect).topLeft(), hover ? m_pSettingHoverImage : m_pSettingNormalImage);
  } else if (column == 1) {
    painter->fillRect(rect, m_selectedBgColor);
    drawBorders(painter, rect, true, 0);
    painter->setPen(m_titleTextColor);
    painter->drawText(upperLine(rect).adjusted(10, 0, 0, 0), kLeft, QStringLiteral("对比项目"));
    const QRect lower = lowerLine(rect);
    const bool on = m_manager.highLightSel();
    drawIcon(painter, QPoint(lower.left() + 10, lower.top() + (lower.height() - kIconSize) / 2),
             on ? m_pCheckedImage : m_pUncheckedImage);
    const int x = lower.left() + 30;
    const int w = painter->fontMetrics().horizontalAdvance(highlightText());
    painter->setPen(m_highlightTextColor);
    painter->drawText(QRect(x, lower.top(), w, lower.height()), kLeft, highlightText());
    drawIcon(painter, QPoint(x + w + 4, lower.top() + (lower.height() - kIconSize) / 2), m_pTipNormalImage);
  } else if (column == columnCount - 1) {
    painter->fillRect(rect, m_bkColor);
    drawBorders(painter, rect, true, 1);
    const QString add = QStringLiteral("添加");
    const int w = painter->fontMetrics().horizontalAdvance(add);
    // Centres the icon, a 4-pixel gap and the text as one block 18 + w wide. Example: a 180-pixel
    // cell with w = 28 puts the icon at left + 67 and the text at left + 85.
    const int x = (rect.width() - w - 18) / 2 + rect.left();
    const bool hover = m_nHoverPart == HoverAdd && m_nHoverColumn == column;
    drawIcon(painter, QPoint(x, rect.top() + (rect.height() - kIconSize) / 2),
             hover ? m_pAddHoverImage : m_pAddNormalImage);
    painter->setPen(m_titleTextColor);
    painter->drawText(QRect(x + 18, rect.top(), w, rect.height()), kLeft, add);
  } else {
    painter->fillRect(rect, m_bkColor);
    painter->setPen(QPen(QBrush(m_borderColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(QPoint(rect.left(), rect.bottom()), QPoint(rect.right(), rect.bottom()));
    painter->drawLine(QPoint(rect.right() - 1, rect.top()), QPoint(rect.right() - 1, rect.bottom()));
    // Without a second line, "--" is added twice, so the lower line shows "--". Example: "abc"
    // becomes "abc" over "--".
    QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() < 2) parts << QStringLiteral("--") << QStringLiteral("--");
    painter->setPen(m_stockTitleColor);
    painter->drawText(upperLine(rect).adjusted(10, 0, 0, 0), kLeft, parts[0]);
    painter->drawText(lowerLine(rect).adjusted(10, 0, 0, 0), kLeft, parts[1]);
    const bool hover = m_nHoverPart == HoverDelete && m_nHoverColumn == column;
    drawIcon(painter, QPoint(rect.right() - 19, rect.top() + 5), hover ? m_pDeleteHoverImage : m_pDeleteNormalImage);
  }
}

void StockPKDelegate::paintDataRow(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const QRect& rect = option.rect;
  const int column = index.column();
  const bool frozen = column <= 1;
  // Section rows fill the frozen columns with the selected colour, and only column 0 draws their
  // text. Column 1's cell holds the period list.
  if (index.data(StockPKSectionRole).toBool()) {
    painter->fillRect(rect, frozen ? m_selectedBgColor : m_bkColor);
    drawBorders(painter, rect, false, 0);
    if (column == 0) {
      painter->setPen(m_titleTextColor);
      painter->drawText(rect.adjusted(10, 0, 0, 0), kLeft, index.data().toString());
    }
    return;
  }
  // Frozen columns always use the selected colour. Value columns use it only on m_nSelectedRow.
  painter->fillRect(rect, frozen || index.row() == m_nSelectedRow ? m_selectedBgColor : m_bkColor);
  drawBorders(painter, rect, false, 0);
  const QString text = index.data().toString();
  // Column 0 may span a whole group of rows, so its text is centred and wrapped.
  if (column == 0) {
    painter->setPen(m_titleTextColor);
    painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text);
    return;
  }
  QColor color = m_titleTextColor;
  if (column > 1) {
    // A direction overrides the best-value colour, so a best price is drawn in its direction's
    // colour.
    const int direction = index.data(StockPKDirectionRole).toInt();
    if (direction == 1) color = m_positiveColor;
    else if (direction == -1) color = m_negativeColor;
    else if (index.data(StockPKBestRole).toBool()) color = m_highlightTextColor;
  }
  painter->setPen(color);
  painter->drawText(rect.adjusted(10, 0, 0, 0), kLeft, text);
}

// Only heading cells are tested. Column 1's areas follow paintHeader's layout: the checkbox starts
// at left + 10 and the text at left + 30, so the highlight area is textWidth + 30 wide, and the
// tip icon starts at left + textWidth + 34 (text start plus width plus the 4-pixel gap).
int StockPKDelegate::hitTest(const QRect& rect, int column, int columnCount, const QPoint& pos, int textWidth) {
  if (column == 0) return settingIconRect(rect).contains(pos) ? HoverSetting : HoverNone;
  if (column == columnCount - 1) return rect.adjusted(10, 8, -10, -8).contains(pos) ? HoverAdd : HoverNone;
  if (column == 1) {
    const QRect lower(rect.left(), rect.top() + rect.height() / 2, rect.width(), rect.height() / 2);
    if (QRect(lower.left(), lower.top(), textWidth + 30, lower.height()).contains(pos)) return HoverHighlight;
    if (QRect(lower.left() + textWidth + 34, lower.top() + (lower.height() - kIconSize) / 2, kIconSize, kIconSize)
            .contains(pos))
      return HoverTip;
    return HoverNone;
  }
  const QRect remove = deleteIconRect(rect);
  if (remove.contains(pos)) return HoverDelete;
  // The stock area runs from 10 pixels inside the left edge to just before the delete icon, with 8
  // pixels kept free at the top and bottom.
  const QRect body(QPoint(rect.left() + 10, rect.top() + 8), QPoint(remove.left() - 1, rect.bottom() - 8));
  return body.contains(pos) ? HoverStock : HoverNone;
}

bool StockPKDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  // Moving over a data row clears any heading hover and repaints the heading cell of the column
  // that was hovered.
  if (index.row() > 0) {
    if (event->type() == QEvent::MouseMove && m_nHoverPart != HoverNone) {
      const int column = m_nHoverColumn;
      m_nHoverPart = HoverNone;
      m_nHoverColumn = -1;
      if (m_pTipLabel) m_pTipLabel->hide();
      setCursorOn(option, Qt::ArrowCursor);
      if (column >= 0 && model) emit signalUpdateIndex(model->index(0, column));
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }
  // Only moves and releases are handled in the heading. Presses and other events go to the base
  // class.
  if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease)
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  return headerEvent(event, option, index);
}

bool StockPKDelegate::headerEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const int column = index.column();
  // Measured in the font the text is drawn in, so the click area matches what is seen.
  const QFontMetrics metrics(m_pTextFont ? *m_pTextFont : option.font);
  const int hit = hitTest(option.rect, column, index.model()->columnCount(), mouse->pos(),
                          metrics.horizontalAdvance(highlightText()));

  if (event->type() == QEvent::MouseMove) {
    // State, cursor and repaint change only when the part or column changes, not at every pixel of
    // a move.
    if (hit != m_nHoverPart || column != m_nHoverColumn) {
      const bool hand =
          hit == HoverSetting || hit == HoverAdd || hit == HoverDelete || hit == HoverHighlight || hit == HoverStock;
      setCursorOn(option, hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
      // The tip appears at the cursor plus (15, 15) only when the mouse enters the tip icon, and
      // is hidden once it leaves.
      if (hit == HoverTip && m_nHoverPart != HoverTip && m_pTipLabel) {
        m_pTipLabel->setText(tipText());
        m_pTipLabel->move(mouse->globalPos() + QPoint(15, 15));
        m_pTipLabel->show();
      } else if (m_nHoverPart == HoverTip && hit != HoverTip && m_pTipLabel) {
        m_pTipLabel->hide();
      }
      m_nHoverColumn = column;
      m_nHoverPart = hit;
      emit signalUpdateIndex(index);
    }
    return true;
  }

  // Releases of other buttons are swallowed and do nothing.
  if (mouse->button() != Qt::LeftButton) return true;
  // The hover is cleared and the cell repainted before the action is emitted. The settings and add
  // actions run modal dialogs, which would otherwise leave the icon drawn as hovered.
  if (m_nHoverPart != HoverNone) {
    resetHover();
    emit signalUpdateIndex(index);
  }
  switch (hit) {
    case HoverSetting: emit signalOpenSettings(); break;
    case HoverAdd: emit signalAddColumn(); break;
    case HoverDelete: emit signalRemoveColumn(column); break;
    case HoverHighlight: emit signalToggleHighlight(); break;
    case HoverStock: emit signalJumpToStock(column); break;
    default: break;
  }
  return true;
}
