/*
 * Builds one pair row: a "选择" button, the first stock's name over its code, a narrow middle label,
 * then the second stock's name over its code. Clicking the button only re-emits selectBtnClicked;
 * the dialog finds which row sent it. setPair fills the four labels and may be called again for
 * each new batch.
 */
#include "qdlgforge/pkdialogs/CPkStocksGroupWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* CentredLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QVBoxLayout* StockColumn(QLabel* name, QLabel* code) {
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  column->setContentsMargins(0, 6, 0, 6);
  column->addWidget(name);
  column->addWidget(code);
  return column;
}

}  // namespace

CPkStocksGroupWidget::CPkStocksGroupWidget(QWidget* parent) : QWidget(parent) {
  // Lets a style sheet paint this plain QWidget's background.
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(60);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(15, 1, 15, 1);
  layout->setSpacing(15);

  auto* select = new QPushButton(QStringLiteral("选择"), this);
  select->setObjectName("btnSelectPK");
  select->setFixedSize(60, 24);
  select->setCursor(Qt::PointingHandCursor);
  select->setFocusPolicy(Qt::NoFocus);
  connect(select, &QPushButton::clicked, this, &CPkStocksGroupWidget::selectBtnClicked);
  layout->addWidget(select);

  // Both columns use the same object names, so one style rule covers the first and second stock
  // alike.
  m_pFirstName = CentredLabel("labelStockName", this);
  m_pFirstCode = CentredLabel("labelStockCode", this);
  layout->addLayout(StockColumn(m_pFirstName, m_pFirstCode));
  QLabel* versus = CentredLabel("labelVS", this);
  versus->setFixedWidth(40);
  layout->addWidget(versus);
  m_pSecondName = CentredLabel("labelStockName", this);
  m_pSecondCode = CentredLabel("labelStockCode", this);
  layout->addLayout(StockColumn(m_pSecondName, m_pSecondCode));
}

// Codes are shown through pkStockCode and names as given.
void CPkStocksGroupWidget::setPair(const STOCK_INFO& first, const STOCK_INFO& second) {
  m_pFirstCode->setText(pkStockCode(first.stock));
  m_pFirstName->setText(first.name);
  m_pSecondCode->setText(pkStockCode(second.stock));
  m_pSecondName->setText(second.name);
}
