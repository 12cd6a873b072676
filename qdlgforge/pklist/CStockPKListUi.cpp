#include "qdlgforge/pklist/CStockPKListUi.h"

#include <QHeaderView>

void CStockPKListUi::setupUi(QWidget* form) {
  if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("CStockPKListClass"));
  form->resize(600, 400);
  gridLayout = new QGridLayout(form);
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  gridLayout->setSpacing(0);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  // Columns 0 and 1 (group and item) and row 0 (the stocks) stay in place.
  // Named before it joins the form: the form's stylesheet styles its scroll bars by that name
  // as they are made, and a later name does not style them again.
  m_pStockPKTable = new CFrozenTableView(nullptr, 2, 1);
  m_pStockPKTable->setObjectName(QStringLiteral("m_pStockPKTable"));
  m_pStockPKTable->setParent(form);
  m_pStockPKTable->setFocusPolicy(Qt::NoFocus);
  m_pStockPKTable->setFrameShape(QFrame::NoFrame);
  m_pStockPKTable->setShowGrid(false);
  m_pStockPKTable->horizontalHeader()->setVisible(false);
  m_pStockPKTable->verticalHeader()->setVisible(false);
  gridLayout->addWidget(m_pStockPKTable, 0, 0, 1, 1);
  form->setWindowTitle(QStringLiteral("CStockPKList"));
  QMetaObject::connectSlotsByName(form);
}
