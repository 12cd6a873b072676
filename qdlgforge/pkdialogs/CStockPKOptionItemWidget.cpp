/*
 * Builds one tree row from a record and a level, and reports toggle requests for item rows through
 * itemSelectChanged. initItem must run once per widget: it creates the row's layout, and it adds
 * the buttons only at LEVEL_ITEM. addItemButtons and setItemSelected work with those buttons. The
 * widget only reports the id; the dialog decides whether that adds or removes the item, then calls
 * setItemSelected.
 */
#include "qdlgforge/pkdialogs/CStockPKOptionItemWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QPushButton* ItemButton(QWidget* row, const char* name) {
  auto* button = new QPushButton(row);
  button->setObjectName(name);
  button->setFixedSize(16, 16);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

CStockPKOptionItemWidget::CStockPKOptionItemWidget(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_StyledBackground);  // group rows take their background from the stylesheet
}

void CStockPKOptionItemWidget::initItem(const Record& record, int level, bool selected) {
  m_strName = record.name;
  m_nId = record.id;
  auto* layout = new QHBoxLayout(this);
  m_pLabelText = new QLabel(m_strName, this);
  // Group and sub-group rows get a mark label. Item rows leave m_pLabelMark null and are indented
  // 20 pixels instead.
  if (level == LEVEL_GROUP) {
    setObjectName("widgetItemTop");
    setFixedHeight(26);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->setSpacing(6);
    m_pLabelMark = new QLabel(this);
    m_pLabelMark->setObjectName("labelItemIcon");
    m_pLabelMark->setFixedSize(3, 12);
    m_pLabelText->setObjectName("labelItemTop");
  } else if (level == LEVEL_SUB_GROUP) {
    setFixedHeight(22);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(0);
    m_pLabelMark = new QLabel(QString::fromUtf8("·"), this);
    m_pLabelMark->setObjectName("labelItemSub");
    m_pLabelMark->setFixedWidth(12);
    m_pLabelMark->setAlignment(Qt::AlignCenter);
    m_pLabelText->setObjectName("labelItemSub");
  } else {
    setFixedHeight(22);
    layout->setContentsMargins(20, 0, 12, 0);
    layout->setSpacing(0);
  }
  if (m_pLabelMark) layout->addWidget(m_pLabelMark);
  layout->addWidget(m_pLabelText);
  // The expanding spacer pushes the add and delete buttons, added after it, to the right edge.
  layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  if (level == LEVEL_ITEM) addItemButtons(selected);
}

// Uses the layout initItem created. Both buttons are added, then one is hidden, so they share a
// single place at the row's end.
void CStockPKOptionItemWidget::addItemButtons(bool selected) {
  m_pBtnAdd = ItemButton(this, "btnItemAdd");
  m_pBtnDel = ItemButton(this, "btnItemDel");
  layout()->addWidget(m_pBtnAdd);
  layout()->addWidget(m_pBtnDel);
  connect(m_pBtnAdd, &QPushButton::clicked, this, &CStockPKOptionItemWidget::onBtnClickedAdd);
  connect(m_pBtnDel, &QPushButton::clicked, this, &CStockPKOptionItemWidget::onBtnClickedDel);
  setItemSelected(selected, true);  // forced: a new row shows one of its buttons either way
}

void CStockPKOptionItemWidget::setItemSelected(bool selected, bool force) {
  // On group rows the flag still changes, but there are no buttons to show or hide.
  if (m_bSelected == selected && !force) return;
  m_bSelected = selected;
  if (m_pBtnDel) m_pBtnDel->setVisible(selected);
  if (m_pBtnAdd) m_pBtnAdd->setVisible(!selected);
}

// Add and delete send the same id, since the dialog toggles; which button was pressed is not
// passed on.
void CStockPKOptionItemWidget::onBtnClickedAdd() { emit itemSelectChanged(static_cast<STOCK_PK_FORMULA_ID>(m_nId)); }

void CStockPKOptionItemWidget::onBtnClickedDel() { emit itemSelectChanged(static_cast<STOCK_PK_FORMULA_ID>(m_nId)); }

void CStockPKOptionItemWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Group and sub-group rows have no item to toggle.
  if (event->button() == Qt::LeftButton && m_pBtnAdd) {
    emit itemSelectChanged(static_cast<STOCK_PK_FORMULA_ID>(m_nId));
    return;
  }
  // Other mouse buttons, and double clicks on group or sub-group rows, get QWidget's default
  // handling.
  QWidget::mouseDoubleClickEvent(event);
}
