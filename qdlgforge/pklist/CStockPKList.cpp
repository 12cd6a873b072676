/*
 * Runs the stock comparison table. It builds the model, delegate, tip label and report-period
 * list, hands the chosen stocks and period to the data manager, and refreshes cells or rebuilds
 * rows when the manager signals. Clicks on the heading reach the delegate and come back here as
 * add, remove, highlight, settings and jump actions. Model row 0 is the heading, so model row r
 * maps to m_vecRow[r-1], and stock columns start at column 2. m_bStocksHanded records whether the
 * manager holds the current stocks: hiding stops the quote push and clears it, and showing hands
 * the stocks over again.
 */
#include "qdlgforge/pklist/CStockPKList.h"

#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

#include "CPackager.h"
#include "EnvKit.h"
#include "IQDlgForge.h"
#include "datahub/CDataMgr.h"
#include "elementkit/IElementEventProcessor.h"
#include "qdlgforge/pkelements/CExComboBox.h"
#include "qdlgforge/pkelements/PkEnvObjects.h"
#include "qdlgforge/pklist/CStockPKListUi.h"
#include "qdlgforge/pklist/StockPKDelegate.h"
#include "qdlgforge/pklist/StockPKModel.h"

namespace {

// Row 0 holds two text lines (see the delegate's upperLine and lowerLine), so it is taller than a
// data row.
const int kHeaderRowHeight = 60;
const int kRowHeight = 32;
// Widths of the frozen group and item columns; updateFrozenTableGeometry applies them again after
// each row rebuild or resize.
const int kGroupColumnWidth = 80;
const int kItemColumnWidth = 180;

// The code array need not be terminated, so strnlen stops at its size rather than reading past it.
QString codeText(const STOCK_DEFINE& stock) {
  return QString::fromLatin1(stock.code, static_cast<int>(strnlen(stock.code, sizeof stock.code)));
}

// Turns the code back into Latin-1 bytes for the lookup; false when the centre has no record for
// that code and market.
bool centreKnows(CDataMgr* centre, const STOCK_DEFINE& stock) {
  const QByteArray code = codeText(stock).toLatin1();
  return centre->GetOneStkInfo(code.constData(), stock.market) != nullptr;
}

}  // namespace

CStockPKList::CStockPKList(CStockPKDataManager& manager, QWidget* parent)
    : CKWWidget(parent), m_manager(manager), m_pUi(new CStockPKListUi) {
  // The sheet before the table: under a dialog's sheet a later one would miss the scroll bars
  // the table styled as it was made.
  setQss();
  m_pUi->setupUi(this);
  // Registers for broadcast types 135 and 237, which recvBroadcast handles below.
  addRegisterBroadTypes({135, 237});
  initTable();
}

CStockPKList::~CStockPKList() { delete m_pUi; }

CFrozenTableView* CStockPKList::tableView() const { return m_pUi->m_pStockPKTable; }
QTableView* CStockPKList::frozenTableView() const { return m_pUi->m_pStockPKTable->frozenColumnsView(); }
QTableView* CStockPKList::frozenTopTableView() const { return m_pUi->m_pStockPKTable->frozenRowsView(); }
QTableView* CStockPKList::frozenTopLeftTableView() const { return m_pUi->m_pStockPKTable->frozenCornerView(); }

QString CStockPKList::qssFile() { return QStringLiteral("element_stockpk_pklist.qss"); }

// The null checks keep a repeated call from making a second model, delegate, label or list, and
// every connection below except the selection one is unique.
void CStockPKList::initTable() {
  CFrozenTableView* table = m_pUi->m_pStockPKTable;
  if (!m_pModel) m_pModel = new StockPKModel(m_manager, this);
  if (!m_pDelegate) {
    m_pDelegate = new StockPKDelegate(m_manager, this);
    m_pDelegate->loadPalette();
  }
  if (!m_pTipLabel) {
    m_pTipLabel = new QLabel(this);
    m_pTipLabel->setObjectName(QStringLiteral("StockPKListTip"));
    m_pTipLabel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_pTipLabel->hide();
    // The delegate shows and hides this label itself. As a tool window it can float outside the
    // table's bounds.
    m_pDelegate->m_pTipLabel = m_pTipLabel;
  }

  table->setModel(m_pModel);
  table->setViewsItemDelegate(m_pDelegate);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->horizontalHeader()->setVisible(false);
  table->verticalHeader()->setVisible(false);
  table->setShowGrid(false);
  table->setAutoScroll(false);
  table->setFocusPolicy(Qt::NoFocus);
  table->setMouseTracking(true);

  // The list is made hidden; updateGroupSpans puts it into the section row's cell. The event
  // filter makes it ignore the wheel.
  if (!m_pReportComboBox) {
    m_pReportComboBox = new CExComboBox(this);
    connect(m_pReportComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CStockPKList::onReportPeriodChanged, Qt::UniqueConnection);
    m_pReportComboBox->setFocusPolicy(Qt::NoFocus);
    m_pReportComboBox->installEventFilter(this);
    // The model already exists at this point, so the preselected period reaches it here.
    updateReportPeriods();
    m_pReportComboBox->hide();
  }

  // Rows must be built before the spans, because updateGroupSpans reads m_vecRow.
  m_pModel->rebuildRows();
  updateGroupSpans();
  table->setViewsDefaultRowHeight(kRowHeight);
  updateFrozenTableGeometry();

  connect(m_pDelegate, &StockPKDelegate::signalRemoveColumn, this, &CStockPKList::onRemoveColumn, Qt::UniqueConnection);
  connect(m_pDelegate, &StockPKDelegate::signalAddColumn, this, &CStockPKList::onAddStockColumn, Qt::UniqueConnection);
  connect(m_pDelegate, &StockPKDelegate::signalToggleHighlight, this, &CStockPKList::onToggleHighlight,
          Qt::UniqueConnection);
  connect(m_pDelegate, &StockPKDelegate::signalOpenSettings, this, &CStockPKList::onOpenSettings, Qt::UniqueConnection);
  connect(m_pDelegate, &StockPKDelegate::signalJumpToStock, this, &CStockPKList::onJumpToStock, Qt::UniqueConnection);
  connect(m_pDelegate, &StockPKDelegate::signalUpdateIndex, this, &CStockPKList::onSignalUpdateIndex,
          Qt::UniqueConnection);
  // A view has a selection model only once setModel has run, so this connection has to follow it.
  connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this, &CStockPKList::onCurrentRowChanged);

  CStockPKDataManager* manager = &m_manager;
  // All four refresh signals carry the affected stocks and lead to the same cell refresh.
  for (auto signal : {&CStockPKDataManager::refreshQuoteData, &CStockPKDataManager::refreshStockPKNormalData,
                      &CStockPKDataManager::refreshStockPKFinanceData, &CStockPKDataManager::refreshStockAllData})
    connect(manager, signal, this, &CStockPKList::onDataRefreshed, Qt::UniqueConnection);
  connect(manager, &CStockPKDataManager::refreshFormulaList, this, &CStockPKList::onFormulaListRefreshed,
          Qt::UniqueConnection);
}

// Nothing changes when there is no data centre or the server time is not above 0.
void CStockPKList::updateReportPeriods() {
  if (!m_pReportComboBox) return;
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return;
  CTime serverTime;
  centre->GetServerTime(serverTime);
  PkReportPeriodChoice choice;
  if (!pkReportPeriodsAt(serverTime.GetTime(), m_strReportPeriod, choice)) return;
  m_strReportPeriod = choice.preselected;
  {
    // Without the blocker, clear() and addItems() would move the current index and call
    // onReportPeriodChanged with indexes from a list that is only half built.
    const QSignalBlocker blocker(m_pReportComboBox);
    m_pReportComboBox->clear();
    m_pReportComboBox->addItems(choice.periods);
    m_pReportComboBox->setCurrentIndex(choice.periods.indexOf(m_strReportPeriod));
  }
  if (m_pModel) m_pModel->m_strReport = m_strReportPeriod;
}

// Column 0 of each group spans all of the group's rows. Spans are set on the main view and on the
// frozen-columns view, because each view paints column 0 on its own. Example: a group of 3 whose
// first entry is m_vecRow[4] spans model rows 5 to 7.
void CStockPKList::updateGroupSpans() {
  QTableView* table = m_pUi->m_pStockPKTable;
  QTableView* frozen = frozenTableView();
  if (!m_pModel || !table || !frozen) return;
  table->clearSpans();
  frozen->clearSpans();
  for (int r = 1; r <= m_pModel->m_vecRow.size(); ++r) {
    const StockPKRow& row = m_pModel->m_vecRow[r - 1];
    if (!row.firstInGroup || row.groupRowCount <= 1) continue;
    table->setSpan(r, 0, row.groupRowCount, 1);
    frozen->setSpan(r, 0, row.groupRowCount, 1);
  }
  if (!m_pReportComboBox) return;
  int sectionRow = -1;
  // Looks for the first section row only, and records its model row number.
  for (int r = 1; r <= m_pModel->m_vecRow.size() && sectionRow < 0; ++r)
    if (m_pModel->m_vecRow[r - 1].isSection) sectionRow = r;

  // The list leaves its old cell before a new container is made, so removing the old index widget
  // cannot delete the list with it.
  if (m_nComboRow >= 0) {
    // The old container is deleted with its index widget: the list comes back to us first.
    m_pReportComboBox->setParent(this);
    if (frozen->indexWidget(m_pModel->index(m_nComboRow, 1)))
      frozen->setIndexWidget(m_pModel->index(m_nComboRow, 1), nullptr);
  }
  // With no section row, or no finance section, the list stays hidden and m_nComboRow goes back to
  // -1, so the next call does not try to detach it.
  if (sectionRow < 0 || !m_pModel->m_bHasFinanceSection) {
    m_pReportComboBox->hide();
    m_nComboRow = -1;
    return;
  }
  // The container's 2 and 1 pixel margins keep the list just inside its cell. It goes on the
  // frozen view because column 1 is a frozen column.
  auto* container = new QWidget(frozen);
  container->setAttribute(Qt::WA_TranslucentBackground);
  container->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(0);
  layout->addWidget(m_pReportComboBox);
  frozen->setIndexWidget(m_pModel->index(sectionRow, 1), container);
  m_pReportComboBox->show();
  m_nComboRow = sectionRow;
}

// Called after stock changes, row rebuilds, resizes and showing, because each of these can reset
// the sizes set here.
void CStockPKList::updateFrozenTableGeometry() {
  CFrozenTableView* table = m_pUi->m_pStockPKTable;
  if (!m_pModel) return;
  table->setColumnWidth(0, kGroupColumnWidth);
  table->setColumnWidth(1, kItemColumnWidth);
  table->setRowHeight(0, kHeaderRowHeight);
  table->updateFrozenTableGeometry();
}

void CStockPKList::handStocks() { m_manager.setCurrentStockPK(m_vecStock, m_strReportPeriod, true); }

// Both scroll bars go back to the start. With resetSelection, row 1 becomes the selected row and
// its formula is announced before the stocks change.
void CStockPKList::setStocks(const QVector<STOCK_DEFINE>& stocks, bool resetSelection) {
  QTableView* table = m_pUi->m_pStockPKTable;
  table->verticalScrollBar()->setValue(0);
  table->horizontalScrollBar()->setValue(0);
  if (resetSelection && m_pDelegate && m_pModel) {
    m_pDelegate->m_nSelectedRow = 1;
    m_manager.emitCurrentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(m_pModel->formulaIdAt(1)));
  }
  // An empty list is still handed over, so the manager drops the stocks it held before.
  if (stocks.isEmpty()) {
    m_vecStock.clear();
    m_pModel->clearStocks(true);
    handStocks();
    m_bStocksHanded = true;
    updateFrozenTableGeometry();
    return;
  }
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return;
  QVector<STOCK_DEFINE> kept;
  for (const STOCK_DEFINE& stock : stocks) {
    // Unknown stocks are skipped and do not count towards the five. Example: with seven stocks
    // where the second is unknown, the first and the third to sixth are kept.
    if (kept.size() == 5) break;
    if (centreKnows(centre, stock)) kept.append(stock);
  }
  // The current row is read before the model is reset and put back afterwards, so the highlighted
  // item survives a change of stocks.
  const QModelIndex current = table->currentIndex();
  const int row = current.isValid() ? current.row() : -1;
  m_pModel->setStocks(kept);
  table->setCurrentIndex(m_pModel->index(row, 0));
  m_vecStock = kept;
  m_pReportComboBox->setVisible(!kept.isEmpty() && m_pModel->m_bHasFinanceSection && m_nComboRow >= 0);
  handStocks();
  m_bStocksHanded = true;
  // Deferred to the next pass of the event loop, after the model's new columns have been
  // processed.
  QTimer::singleShot(0, this, &CStockPKList::updateFrozenTableGeometry);
}

// Column 2 holds the first stock. The frozen columns and the add column give a default
// STOCK_DEFINE. Example: with 3 stocks, columns 2 to 4 are stocks and column 5 gives position 3,
// which is out of range.
STOCK_DEFINE CStockPKList::stockOfColumn(int nCol) const {
  const int position = nCol - 2;
  if (!m_pModel || position < 0 || position >= m_pModel->m_vecStock.size()) return STOCK_DEFINE();
  return m_pModel->m_vecStock[position];
}

void CStockPKList::onReportPeriodChanged(int index) {
  if (!m_pReportComboBox) return;
  const QString text = m_pReportComboBox->itemText(index);
  // Choosing the period already in use does nothing, so no refresh is repeated.
  if (text == m_strReportPeriod) return;
  m_strReportPeriod = text;
  m_pModel->m_strReport = text;
  m_pModel->refreshCells(m_vecStock, true);
  handStocks();
  m_bStocksHanded = true;
}

void CStockPKList::onAddStockColumn() {
  std::vector<_STOCK_DEFINE> chosen(m_vecStock.begin(), m_vecStock.end());
  CComPtr<IQDlgForge> factory = pkEnvObject<IQDlgForge>(&CGlobalEnv::m_pQDlgForgeFactory);
  if (!factory) return;
  // Our own reference keeps the packager alive until the modal run is over, and frees it after,
  // whether or not a dialog took it.
  CComPtr<CPackager<std::vector<_STOCK_DEFINE>*>> parameter(new CPackager<std::vector<_STOCK_DEFINE>*>(&chosen));
  factory->setDialogParam(DIALOG_TYPE_ADD_PK_STOCKS, this, static_cast<IUnknown*>(parameter.p));
  QDialog* dialog = factory->getDialog(DIALOG_TYPE_ADD_PK_STOCKS, this);
  // The dialog edits `chosen` in place through the packager. Only when it is accepted (exec
  // returns 1) is the edited list shown, and the selected row is kept.
  if (dialog && dialog->exec() == 1) setStocks(QVector<STOCK_DEFINE>(chosen.begin(), chosen.end()), false);
}

void CStockPKList::onRemoveColumn(int nCol) {
  const STOCK_DEFINE stock = stockOfColumn(nCol);
  // The column goes with its cells, so the later stocks keep their values whether or not the
  // data manager announces them again.
  if (m_pModel) m_pModel->removeStockAt(nCol - 2);
  // The manager drops the stock, and the table's own list drops it too, so a later handStocks does
  // not bring it back.
  m_manager.removeStockPK(stock);
  const int position = m_vecStock.indexOf(stock);
  if (position >= 0) m_vecStock.remove(position);
  QTimer::singleShot(0, this, &CStockPKList::updateFrozenTableGeometry);
}

void CStockPKList::onToggleHighlight() {
  // The delegate reads the flag whenever it paints, so flipping it and repainting the views is all
  // that is needed.
  m_manager.setHighLightSel(!m_manager.highLightSel());
  m_pUi->m_pStockPKTable->viewport()->update();
  frozenTopTableView()->viewport()->update();
}

void CStockPKList::onOpenSettings() {
  CComPtr<IQDlgForge> factory = pkEnvObject<IQDlgForge>(&CGlobalEnv::m_pQDlgForgeFactory);
  if (!factory) return;
  if (QDialog* dialog = factory->getDialog(DIALOG_TYPE_STOCK_PK_OPTION, this)) dialog->exec();
}

void CStockPKList::onJumpToStock(int nCol) {
  const STOCK_DEFINE stock = stockOfColumn(nCol);
  CComPtr<CDataMgr> centre = pkDataCentre();
  // Does nothing for a column that is not a stock, or for a stock the centre no longer knows.
  if (!centre || !centreKnows(centre, stock)) return;
  // The code is HTML-escaped before it goes between the XML tags of the command parameters.
  const QString params =
      QStringLiteral(
          "<params><code>%1</code><market>%2</market><change_style_with_cyc>1</change_style_with_cyc></params>")
          .arg(codeText(stock).toHtmlEscaped())
          .arg(stock.market);
  if (CComPtr<IElementEventProcessor> processor = pkElementEventProcessor())
    processor->ProcessElementEvent(0, "fszs", params.toUtf8().constData(), "COMMAND", 0, 0);
}

void CStockPKList::onDataRefreshed(QVector<STOCK_DEFINE> vecStockDefine) {
  // Only the cells of the stocks the manager names are refreshed.
  if (m_pModel) m_pModel->refreshCells(vecStockDefine, true);
}

void CStockPKList::onFormulaListRefreshed() {
  // The rebuild removes the row whose cell holds the list's container, so the list is taken back
  // and hidden first.
  if (m_pReportComboBox) {
    m_pReportComboBox->setParent(this);
    m_pReportComboBox->hide();
    m_nComboRow = -1;  // its cell goes with the old rows
  }
  if (!m_pModel || !m_pReportComboBox || !m_pDelegate) return;
  // The selection follows the formula id across the rebuild. Example: if the selected row held id
  // X and X is now at m_vecRow[6], row 7 stays selected. If X is gone, row 1 is selected and
  // announced.
  const int selected = m_pDelegate->m_nSelectedRow;
  const int old = m_pModel->formulaIdAt(selected);
  m_pModel->rebuildRows();
  int row = -1;
  for (int r = 0; r < m_pModel->m_vecRow.size() && row < 0; ++r)
    if (m_pModel->m_vecRow[r].item.id == old) row = r + 1;
  if (row < 0) {
    row = 1;
    m_manager.emitCurrentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(m_pModel->formulaIdAt(1)));
  }
  m_pDelegate->m_nSelectedRow = row;
  updateFrozenTableGeometry();
  // Spans and the combo cell are set 10 ms later, after the geometry pass, and then all three
  // viewports are repainted.
  QTimer::singleShot(10, this, [this] {
    updateGroupSpans();
    m_pUi->m_pStockPKTable->viewport()->update();
    frozenTopTableView()->viewport()->update();
    frozenTopLeftTableView()->viewport()->update();
  });
}

void CStockPKList::onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (!current.isValid() || !m_pModel) return;
  if (previous.isValid() && previous.row() == current.row()) return;
  const int row = current.row();
  // The heading row, rows past the end and section rows never become the selected formula.
  if (row == 0 || row > m_pModel->m_vecRow.size() || m_pModel->m_vecRow[row - 1].isSection) return;
  m_manager.emitCurrentSelectedFormulaChanged(static_cast<STOCK_PK_FORMULA_ID>(m_pModel->formulaIdAt(row)));
  if (QTableView* frozen = frozenTableView()) {
    QItemSelectionModel* selection = frozen->selectionModel();
    // The blocker keeps the frozen view's selection update from emitting signals of its own.
    const QSignalBlocker blocker(selection);
    selection->setCurrentIndex(m_pModel->index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  if (m_pDelegate) m_pDelegate->m_nSelectedRow = row;
  m_pUi->m_pStockPKTable->viewport()->update();
}

// An invalid index repaints all three viewports. A change in the heading row repaints every
// heading cell, because the hover may have left another column: moving from column 3's delete icon
// to column 4 must also redraw column 3.
void CStockPKList::onSignalUpdateIndex(QModelIndex index) {
  QTableView* views[] = {m_pUi->m_pStockPKTable, frozenTopTableView(), frozenTopLeftTableView()};
  if (!index.isValid()) {
    for (QTableView* view : views) view->viewport()->update();
    return;
  }
  for (QTableView* view : views) {
    if (index.row() == 0)
      for (int c = 0; c < m_pModel->columnCount(); ++c) view->update(m_pModel->index(0, c));
    view->update(index);
  }
}

bool CStockPKList::eventFilter(QObject* watched, QEvent* event) {
  // The wheel never changes the period.
  if (watched == m_pReportComboBox && event->type() == QEvent::Wheel) return true;
  return QObject::eventFilter(watched, event);
}

void CStockPKList::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Clears any hover state and hides the tip, so no icon stays drawn as hovered once the mouse has
  // left.
  if (m_pDelegate) m_pDelegate->resetHover();
}

void CStockPKList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateFrozenTableGeometry();
}

void CStockPKList::showEvent(QShowEvent* event) {
  CKWWidget::showEvent(event);
  // The stocks go back to the manager only when hiding took them away, and the selection goes back
  // to row 1.
  if (!m_bStocksHanded) setStocks(m_vecStock, true);
  QTimer::singleShot(10, this, &CStockPKList::updateFrozenTableGeometry);
}

void CStockPKList::hideEvent(QHideEvent* event) {
  CKWWidget::hideEvent(event);
  // The manager stops the quote push while the table is hidden. The flag being cleared makes
  // showEvent hand the stocks over again.
  m_manager.stopQuotePush();
  m_bStocksHanded = false;
}

bool CStockPKList::recvBroadcast(int type, BROADCAST_DATA data) {
  // Type 135 reloads the style sheet and the delegate's palette, and repaints only when the widget
  // is shown. Type 237 works out the report periods again.
  if (type == 135) {
    setQss();
    if (m_pDelegate) m_pDelegate->loadPalette();
    if (getAppearState()) update();
  } else if (type == 237) {
    const QString before = m_strReportPeriod;
    updateReportPeriods();
    // A new period reaches the cells and the data manager at once, as a choice in the list does.
    if (m_strReportPeriod != before && m_bStocksHanded && m_pModel) {
      m_pModel->refreshCells(m_vecStock, true);
      handStocks();
    }
  }
  return IBroadcastClass::recvBroadcast(type, data);
}
