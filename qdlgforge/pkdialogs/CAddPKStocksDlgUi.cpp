/*
 * Builds the add-stocks dialog's widgets in code into a given content widget: a search row, the
 * tag bar, two tab buttons, a header row with "换一批", then a row holding the candidate table with
 * confirm and cancel under it beside a column for recommended pairs. Every pointer in
 * CAddPKStocksDlgUi is null until setupUi runs, so it must be called once before the dialog
 * touches any of them. Widgets and layouts are owned through Qt parents and the layouts they are
 * added to. Object names are set on most of them so style sheets can select them.
 */
#include "qdlgforge/pkdialogs/CAddPKStocksDlgUi.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include "qdlgforge/pkdialogs/CTagBar.h"
#include "qdlgforge/search/CSearchEdit.h"

namespace {

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// assigned in one expression.
template <class T>
T* Named(T* object, const char* name) {
  object->setObjectName(name);
  return object;
}

// Flat helper for the dialog's buttons: named, parented and never taking keyboard focus.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* button = Named(new QPushButton(text, parent), name);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

void CAddPKStocksDlgUi::setupUi(QWidget* content) {
  verticalLayout_2 = Named(new QVBoxLayout(content), "verticalLayout_2");
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);

  // The search row.
  horizontalLayout_2 = Named(new QHBoxLayout, "horizontalLayout_2");
  // Only the side margins change to 15; top and bottom keep the layout's defaults.
  const QMargins defaults = horizontalLayout_2->contentsMargins();
  horizontalLayout_2->setContentsMargins(15, defaults.top(), 15, defaults.bottom());
  labelExistedStock = Named(new QLabel(tr("已添加股票："), content), "labelExistedStock");
  labelExistedStock->setFixedHeight(40);
  widgetEditSearch = Named(new CSearchEdit(content), "widgetEditSearch");
  widgetEditSearch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  widgetEditSearch->setFixedSize(190, 30);
  horizontalLayout_2->addWidget(labelExistedStock);
  horizontalLayout_2->addWidget(widgetEditSearch);
  verticalLayout_2->addLayout(horizontalLayout_2);

  widgetTagBar = Named(new CTagBar(content), "widgetTagBar");
  verticalLayout_2->addWidget(widgetTagBar);

  // The tabs.
  widgetTab = Named(new QWidget(content), "widgetTab");
  widgetTab->setFixedHeight(34);
  horizontalLayout_4 = Named(new QHBoxLayout(widgetTab), "horizontalLayout_4");
  horizontalLayout_4->setSpacing(1);
  horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
  btnRecommend = Button(tr("推荐"), "btnRecommend", widgetTab);
  btnRecommend->setFixedHeight(32);
  btnSelfStocks = Button(tr("自选股"), "btnSelfStocks", widgetTab);
  btnSelfStocks->setFixedHeight(32);
  horizontalLayout_4->addWidget(btnRecommend);
  horizontalLayout_4->addWidget(btnSelfStocks);
  verticalLayout_2->addWidget(widgetTab);

  // The header row over the table.
  widgetHeader = Named(new QWidget(content), "widgetHeader");
  widgetHeader->setFixedHeight(34);
  horizontalLayout_6 = Named(new QHBoxLayout(widgetHeader), "horizontalLayout_6");
  horizontalLayout_6->setSpacing(0);
  horizontalLayout_6->setContentsMargins(15, 0, 15, 0);
  labelHeaderStockCode = Named(new QLabel(tr("代码"), widgetHeader), "labelHeaderStockCode");
  labelHeaderStockCode->setFixedWidth(135);
  labelHeaderStockName = Named(new QLabel(tr("名称"), widgetHeader), "labelHeaderStockName");
  btnChangeBatch = Button(tr("   换一批"), "btnChangeBatch", widgetHeader);
  btnChangeBatch->setFixedSize(62, 24);
  btnChangeBatch->setCursor(Qt::PointingHandCursor);
  // Expanding spacer after the header items, so code, name and button stay at the left.
  headerSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_6->addWidget(labelHeaderStockCode);
  horizontalLayout_6->addWidget(labelHeaderStockName);
  horizontalLayout_6->addWidget(btnChangeBatch);
  horizontalLayout_6->addItem(headerSpacer);
  verticalLayout_2->addWidget(widgetHeader);

  // The table with the buttons under it, beside the pair rows.
  horizontalLayout_5 = Named(new QHBoxLayout, "horizontalLayout_5");
  horizontalLayout_5->setSpacing(0);
  const QMargins five = horizontalLayout_5->contentsMargins();
  horizontalLayout_5->setContentsMargins(0, five.top(), 0, five.bottom());
  widgetStocksList = Named(new QWidget(content), "widgetStocksList");
  tableViewStocksPageVLayout = Named(new QVBoxLayout(widgetStocksList), "tableViewStocksPageVLayout");
  tableViewStocksPageVLayout->setSpacing(0);
  tableViewStocksPageVLayout->setContentsMargins(0, 0, 0, 0);
  tableViewStocks = Named(new QTableView(widgetStocksList), "tableViewStocks");
  tableViewStocksPageVLayout->addWidget(tableViewStocks);
  // The label lives on the table's viewport, so it is drawn over the rows; the viewport layout
  // below keeps it centred as the table resizes. It starts hidden and updateNoDataState shows it.
  labelNoDataList = Named(new QLabel(tr("暂无数据"), tableViewStocks->viewport()), "labelNoData");
  labelNoDataList->setAlignment(Qt::AlignCenter);
  labelNoDataList->hide();
  (new QVBoxLayout(tableViewStocks->viewport()))->addWidget(labelNoDataList);
  widgetBottom = Named(new QWidget(widgetStocksList), "widgetBottom");
  widgetBottom->setFixedHeight(40);
  horizontalLayout_7 = Named(new QHBoxLayout(widgetBottom), "horizontalLayout_7");
  horizontalLayout_7->setSpacing(20);
  horizontalLayout_7->setContentsMargins(10, 0, 10, 0);
  horizontalLayout_7->addItem(new QSpacerItem(377, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  btnConfirm = Button(tr("确定"), "btnConfirm", widgetBottom);
  btnCancel = Button(tr("取消"), "btnCancel", widgetBottom);
  // Both buttons get the same size, cursor and flat look, and are added after the expanding
  // spacer, so they sit at the right.
  for (QPushButton* button : {btnConfirm, btnCancel}) {
    button->setFixedSize(72, 25);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    horizontalLayout_7->addWidget(button);
  }
  tableViewStocksPageVLayout->addWidget(widgetBottom);

  widgetRecommendPkGroups = Named(new QWidget(content), "widgetRecommendPkGroups");
  verticalLayoutRecommendPkGroups = Named(new QVBoxLayout(widgetRecommendPkGroups), "verticalLayoutRecommendPkGroups");
  verticalLayoutRecommendPkGroups->setSpacing(10);
  verticalLayoutRecommendPkGroups->setContentsMargins(15, 0, 15, 0);
  // Said where the recommendations would stand while none can be asked for.
  labelNoDataPairs = Named(new QLabel(tr("暂无数据"), widgetRecommendPkGroups), "labelNoData");
  labelNoDataPairs->setAlignment(Qt::AlignCenter);
  labelNoDataPairs->setMinimumHeight(60);
  labelNoDataPairs->hide();
  verticalLayoutRecommendPkGroups->addWidget(labelNoDataPairs);
  // The trailing expanding spacer keeps the column's contents at the top.
  verticalLayoutRecommendPkGroups->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  // Equal stretch factors split the row's width evenly between the table side and the pair column.
  horizontalLayout_5->addWidget(widgetStocksList, 1);
  horizontalLayout_5->addWidget(widgetRecommendPkGroups, 1);
  verticalLayout_2->addLayout(horizontalLayout_5);

  // The table.
  QTableView* table = tableViewStocks;
  // The table is a read-only list: whole-row single selection, no headers, no grid, no horizontal
  // scroll bar, 30-pixel rows and the last column stretched to the width.
  table->setFocusPolicy(Qt::WheelFocus);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setAlternatingRowColors(false);
  table->setWordWrap(false);
  table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table->setShowGrid(false);
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(30);
  table->horizontalHeader()->setStretchLastSection(true);
  // Tab moves focus out of the table instead of between its cells.
  table->setTabKeyNavigation(false);
}
