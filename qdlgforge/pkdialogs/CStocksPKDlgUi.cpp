/*
 * Builds the stock PK dialog's widget tree inside a given content widget. An outer zero-margin
 * vertical layout holds an inner one, which stacks the fixed-height tab row over a horizontal row
 * holding the detail page and the history page side by side. The table and the two charts of the
 * detail page are built with the same data manager, so they all read one comparison. Every pointer
 * of the struct stays null until setupUi has run.
 */
#include "qdlgforge/pkdialogs/CStocksPKDlgUi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "qdlgforge/pkelements/CElementPKCompare.h"
#include "qdlgforge/pkelements/CElementPkHistoryRecords.h"
#include "qdlgforge/pkelements/CElementStockPkFinanceTrend.h"
#include "qdlgforge/pklist/CStockPKList.h"

namespace {

// Builds one tab button: 32 pixels high, at least 124 wide, never taking keyboard focus, and not
// checkable, so it keeps no checked state of its own.
QPushButton* tabButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setMinimumSize(124, 32);
  button->setFixedHeight(32);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCheckable(false);
  return button;
}

}  // namespace

void CStocksPKDlgUi::setupUi(QWidget* content, CStockPKDataManager& manager) {
  // The first size is 1290 x 760. Setting the minimum to zero leaves any lower bound on the size
  // to the enclosing dialog.
  content->resize(1290, 760);
  content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  content->setMinimumSize(0, 0);
  content->setFocusPolicy(Qt::StrongFocus);

  // This layout is installed on the content widget itself. Zero spacing and zero margins let the
  // tab row and the pages run flush to its edges.
  verticalLayout_2 = new QVBoxLayout(content);
  verticalLayout_2->setObjectName("verticalLayout_2");
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  verticalLayout = new QVBoxLayout();
  verticalLayout->setObjectName("verticalLayout");
  verticalLayout->setSpacing(0);
  // Only the bottom margin is zeroed. The other sides keep whatever margins the layout reports.
  QMargins margins = verticalLayout->contentsMargins();
  margins.setBottom(0);
  verticalLayout->setContentsMargins(margins);

  widgetTopTab = new QWidget(content);
  widgetTopTab->setObjectName("widgetTopTab");
  widgetTopTab->setFixedHeight(32);
  horizontalLayout_3 = new QHBoxLayout(widgetTopTab);
  horizontalLayout_3->setObjectName("horizontalLayout_3");
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
  btnPKDetail = tabButton("btnPKDetail", QStringLiteral("PK详情"), widgetTopTab);
  btnPKHistory = tabButton("btnPKHistory", QStringLiteral("PK历史"), widgetTopTab);
  horizontalLayout_3->addWidget(btnPKDetail);
  horizontalLayout_3->addWidget(btnPKHistory);
  // The expanding spacer pushes the tips and the save button to the right end of the tab row, away
  // from the two tab buttons.
  horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  horizontalLayout_5 = new QHBoxLayout();
  horizontalLayout_5->setObjectName("horizontalLayout_5");
  horizontalLayout_5->setSpacing(10);
  // The right margin of 9 keeps the save button off the row's right edge, while the other sides
  // keep their defaults.
  margins = horizontalLayout_5->contentsMargins();
  margins.setRight(9);
  horizontalLayout_5->setContentsMargins(margins);
  labelOnlySupportHSJTip = new QLabel(QStringLiteral("*仅支持沪深京A股"), widgetTopTab);
  labelOnlySupportHSJTip->setObjectName("labelOnlySupportHSJTip");
  labelMaxHistoryCountTip = new QLabel(QStringLiteral("*仅保存最近100条PK记录"), widgetTopTab);
  labelMaxHistoryCountTip->setObjectName("labelMaxHistoryCountTip");
  btnSaveRecord = new QPushButton(QStringLiteral("保存PK记录"), widgetTopTab);
  btnSaveRecord->setObjectName("btnSaveRecord");
  btnSaveRecord->setFixedSize(92, 24);
  btnSaveRecord->setCursor(Qt::PointingHandCursor);
  btnSaveRecord->setFocusPolicy(Qt::NoFocus);
  horizontalLayout_5->addWidget(labelOnlySupportHSJTip);
  horizontalLayout_5->addWidget(labelMaxHistoryCountTip);
  horizontalLayout_5->addWidget(btnSaveRecord);
  horizontalLayout_3->addLayout(horizontalLayout_5);
  verticalLayout->addWidget(widgetTopTab);

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName("horizontalLayout_2");
  horizontalLayout_2->setSpacing(0);
  margins = horizontalLayout_2->contentsMargins();
  margins.setRight(0);
  horizontalLayout_2->setContentsMargins(margins);

  widgetPKDetail = new QWidget(content);
  widgetPKDetail->setObjectName("widgetPKDetail");
  horizontalLayout_4 = new QHBoxLayout(widgetPKDetail);
  horizontalLayout_4->setObjectName("horizontalLayout_4");
  horizontalLayout_4->setSpacing(1);
  horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
  widgetPkList = new CStockPKList(manager, widgetPKDetail);
  widgetPkList->setObjectName("widgetPkList");
  verticalLayout_3 = new QVBoxLayout();
  verticalLayout_3->setObjectName("verticalLayout_3");
  verticalLayout_3->setSpacing(1);
  widgetStockPkFinanceTrend = new CElementStockPkFinanceTrend(manager, widgetPKDetail);
  widgetStockPkFinanceTrend->setObjectName("widgetStockPkFinanceTrend");
  widgetPkCompare = new CElementPKCompare(manager, widgetPKDetail);
  widgetPkCompare->setObjectName("widgetPkCompare");
  // The charts share the column's height: the comparison chart has no size hint of its own.
  verticalLayout_3->addWidget(widgetStockPkFinanceTrend, 1);
  verticalLayout_3->addWidget(widgetPkCompare, 1);
  // With stretches of 2 and 1, the table gets about two thirds of the detail page's width. At the
  // first width of 1290 that is roughly 860 pixels for the table and 430 for the charts, before
  // the 1-pixel spacing.
  horizontalLayout_4->addWidget(widgetPkList, 2);
  horizontalLayout_4->addLayout(verticalLayout_3, 1);

  widgetPKHistory = new CElementPkHistoryRecords(content);
  widgetPKHistory->setObjectName("widgetPKHistory");
  // Both pages are added with equal stretch and nothing here hides either one. Choosing which page
  // shows is left to the dialog.
  horizontalLayout_2->addWidget(widgetPKDetail, 1);
  horizontalLayout_2->addWidget(widgetPKHistory, 1);
  verticalLayout->addLayout(horizontalLayout_2);
  verticalLayout_2->addLayout(verticalLayout);
}
