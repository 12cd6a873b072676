/*
 * Runs the add-stocks dialog. The constructor builds the widgets, four hidden pair rows, the
 * candidate table's model and delegate, and the links between them and the tag bar. setDlgParam
 * keeps a pointer to the caller's vector, loads its known stocks as chips and opens tab 0.
 * switchTab decides between the pair rows and the candidate table and starts filling whichever one
 * it shows. Confirming writes the chips back through applyStocks. The pointer to the caller's
 * vector, m_curTab and the tag bar's stocks form the state these methods share; hideEvent drops
 * the pointer, so the caller's vector can change only while the dialog is shown.
 */
#include "qdlgforge/pkdialogs/CAddPKStocksDlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <cstring>
#include <set>

#include "CPackager.h"
#include "EnvKit.h"
#include "MiscKit.h"
#include "datahub/CDataMgr.h"
#include "datahub/DataComFun.h"
#include "elementkit/ElementKit.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlgUi.h"
#include "qdlgforge/pkdialogs/CPkStocksGroupWidget.h"
#include "qdlgforge/pkdialogs/CStockStyleDelegate.h"
#include "qdlgforge/pkdialogs/CStockTableModel.h"
#include "qdlgforge/pkdialogs/CTagBar.h"
#include "qdlgforge/search/CSearchEdit.h"

namespace {

// The broadcast type registered in the constructor; recvBroadcast reloads the stylesheet and the
// delegate's palette when it arrives.
const int kSkinChanged = 135;

// Looks the stock up by its code text in UTF-8 and its market; null when the centre does not know
// the stock, and every caller skips such keys.
STK_PER* StockRecord(CDataMgr* centre, const STOCK_DEFINE& key) {
  return centre->GetOneStkInfo(pkStockCode(key).toUtf8().constData(), key.market);
}

// The own-stock tab lists only records that pass IsAGu or CDataComFun::IsBJAGu.
bool IsListedAShare(const STK_PER* record) { return IsAGu(record) || CDataComFun::IsBJAGu(record); }

// A stylesheet reads dynamic properties such as "Checked" only when it polishes a widget, so after
// such a property changes the widget has to be unpolished and polished again.
void Repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace

CAddPKStocksDlg::CAddPKStocksDlg(QWidget* parent) : CDialogBase(parent, false) {
  m_pUi = new CAddPKStocksDlgUi;
  m_pUi->setupUi(contentWidget());
  setTitleButtons(TITLE_BUTTON_CLOSE);
  setTitle(CAddPKStocksDlgUi::tr("添加股票(最多支持5个股票)"));
  setFixedSize(350, 450);

  // The four pair rows are created once and hidden, and each is inserted at index 0 to 3 of its
  // layout. Every row's select button leads to onPairSelected.
  for (int i = 0; i < 4; ++i) {
    auto* row = new CPkStocksGroupWidget(m_pUi->widgetRecommendPkGroups);
    row->setObjectName("PkStocksGroupWidget");
    row->hide();
    m_pUi->verticalLayoutRecommendPkGroups->insertWidget(i, row);
    m_pkGroupWidgets.append(row);
    connect(row, &CPkStocksGroupWidget::selectBtnClicked, this, &CAddPKStocksDlg::onPairSelected);
  }

  m_pStockModel = new CStockTableModel(this);
  m_pUi->tableViewStocks->setModel(m_pStockModel);
  // The slot returns whether the tag bar accepted the stock, and only a direct call can hand that
  // value back to the model that emitted the signal.
  connect(m_pStockModel, &CStockTableModel::changeStockSelectedStatus, this, &CAddPKStocksDlg::onStockCheckChanged,
          Qt::DirectConnection);  // its answer decides the change
  m_pStockDelegate = new CStockStyleDelegate(this);
  m_pStockDelegate->loadPaletteItems();
  m_pUi->tableViewStocks->setItemDelegate(m_pStockDelegate);

  CTagBar* bar = m_pUi->widgetTagBar;
  // Removing a chip unchecks its row in the model, and changes in capacity reach the delegate
  // through onCapacityChanged.
  connect(bar, &CTagBar::unCheckStock, m_pStockModel, &CStockTableModel::uncheckStock);
  connect(bar, &CTagBar::capacityChanged, this, &CAddPKStocksDlg::onCapacityChanged);

  m_pUi->labelHeaderStockCode->setFixedWidth(135);
  QTableView* table = m_pUi->tableViewStocks;
  table->setColumnWidth(0, 50);
  table->setColumnWidth(1, 100);
  table->setColumnWidth(2, 100);

  m_pUi->widgetEditSearch->setPlaceholderText(CAddPKStocksDlgUi::tr("输入股票代码/名称"));
  m_pUi->widgetEditSearch->setSearchTypes({11, 12, 13, 14, 15, 19, 73});
  connect(m_pUi->widgetEditSearch, &CSearchEdit::itemSelected, this, &CAddPKStocksDlg::onSearchItemSelected);

  connect(m_pUi->btnRecommend, &QPushButton::clicked, this, &CAddPKStocksDlg::on_btnRecommend_clicked);
  connect(m_pUi->btnSelfStocks, &QPushButton::clicked, this, &CAddPKStocksDlg::on_btnSelfStocks_clicked);
  connect(m_pUi->btnChangeBatch, &QPushButton::clicked, this, &CAddPKStocksDlg::on_btnChangeBatch_clicked);
  connect(m_pUi->btnConfirm, &QPushButton::clicked, this, &CAddPKStocksDlg::on_btnConfirm_clicked);
  connect(m_pUi->btnCancel, &QPushButton::clicked, this, &CAddPKStocksDlg::on_btnCancel_clicked);

  setQss();
  addRegisterBroadType(kSkinChanged);
}

CAddPKStocksDlg::~CAddPKStocksDlg() { delete m_pUi; }

QString CAddPKStocksDlg::qssFile() { return "addPKStocksDlg.qss"; }

// The name is copied into a zero-filled buffer one byte longer than szName, so it ends with a zero
// even when it fills every byte of the field. GB2312ToUnicode allocates `wide`, which is freed
// here with delete[].
QString CAddPKStocksDlg::readStockName(const STK_PER* info) {
  if (!info) return QString();
  char name[sizeof(info->szName) + 1] = {};
  std::memcpy(name, info->szName, sizeof(info->szName));  // read within the field
  wchar_t* wide = nullptr;
  if (!GB2312ToUnicode(name, wide) || !wide) return QString();
  const QString text = QString::fromWCharArray(wide);
  delete[] wide;
  return text;
}

bool CAddPKStocksDlg::setDlgParam(const void* param) {
  if (!param) return false;
  using CStocksPackager = CPackager<std::vector<_STOCK_DEFINE>*>;
  // Only a CUnknown whose dynamic type is exactly this packager passes the dynamic_cast; anything
  // else returns false before any state changes.
  auto* packager = dynamic_cast<CStocksPackager*>(static_cast<CUnknown*>(const_cast<void*>(param)));
  if (!packager) return false;
  CComPtr<CStocksPackager> held(packager);  // a packager left at 0 ends when this returns
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return false;
  // From here on the dialog writes into the caller's vector; the pointer is cleared after accept
  // and on hide.
  m_pResultStocks = packager->m_data;

  // The caller's stocks the centre knows, at most five, each key once (the first name kept).
  QVector<STOCK_INFO> stocks;
  std::set<STOCK_DEFINE> seen;
  if (m_pResultStocks)
    for (const _STOCK_DEFINE& key : *m_pResultStocks) {
      // The cap counts accepted stocks, not keys read: from seven keys of which two are unknown,
      // the first five known ones with distinct keys are kept.
      if (stocks.size() >= CTagBar::kMaxStocks) break;
      STK_PER* record = StockRecord(centre, key);
      // An unknown key stops the check before the insert, so it never enters `seen`; a repeated
      // key fails the insert and is skipped.
      if (!record || !seen.insert(key).second) continue;
      stocks.append(STOCK_INFO{key, readStockName(record)});
    }
  CTagBar* bar = m_pUi->widgetTagBar;
  // The count is taken before the change so that capacityChanged fires only when the number of
  // chips really changes; its argument is true once the count reaches kMaxStocks.
  const int before = bar->stocks().size();
  bar->setStocks(stocks);
  bar->refreshChips();
  if (bar->stocks().size() != before) emit bar->capacityChanged(bar->stocks().size() > CTagBar::kMaxStocks - 1);
  switchTab(0);
  return true;
}

void CAddPKStocksDlg::switchTab(int tab) {
  m_curTab = tab;
  // The own-stock tab always shows the list. The recommendation tab shows candidates once a stock
  // has been chosen, and the pair rows while none has.
  const bool listMode = tab != 0 || !m_pUi->widgetTagBar->stocks().isEmpty();
  m_pUi->widgetStocksList->setVisible(listMode);
  m_pUi->labelHeaderStockCode->setVisible(listMode);
  m_pUi->labelHeaderStockName->setVisible(listMode);
  m_pUi->widgetRecommendPkGroups->setVisible(!listMode);
  m_pUi->btnChangeBatch->setVisible(tab == 0);
  // In list mode the spacer collapses. Invalidating and then activating the layout makes the
  // header take its new shape at once, not on the next layout pass.
  if (listMode) m_pUi->headerSpacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  else m_pUi->headerSpacer->changeSize(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  m_pUi->horizontalLayout_6->invalidate();
  m_pUi->horizontalLayout_6->activate();

  m_pUi->btnRecommend->setProperty("Checked", tab == 0 ? "true" : "false");
  m_pUi->btnSelfStocks->setProperty("Checked", tab == 0 ? "false" : "true");
  Repolish(m_pUi->btnRecommend);
  Repolish(m_pUi->btnSelfStocks);

  if (listMode) {
    m_pUi->tableViewStocks->setFocus(Qt::OtherFocusReason);
    // Each call fetches again, so the rows reflect the chips as they stand now.
    if (tab == 1) loadSelfStocks();
    else requestRecommendLists();
  } else {
    requestPkPairs();
    setFocus(Qt::OtherFocusReason);
  }
  updateNoDataState();
}

void CAddPKStocksDlg::on_dlgCloseBtn_clicked() { reject(); }

void CAddPKStocksDlg::on_btnRecommend_clicked() {
  // Clicking the tab that is already shown does nothing, so no new request goes out.
  if (m_curTab != 0) switchTab(0);
}

void CAddPKStocksDlg::on_btnSelfStocks_clicked() {
  if (m_curTab != 1) switchTab(1);
}

void CAddPKStocksDlg::on_btnConfirm_clicked() {
  if (!m_pResultStocks) {
    reject();
    return;
  }
  std::vector<STOCK_DEFINE> keys;
  for (const STOCK_INFO& info : m_pUi->widgetTagBar->stocks()) keys.push_back(info.stock);
  applyStocks(keys);
}

void CAddPKStocksDlg::on_btnCancel_clicked() { reject(); }

void CAddPKStocksDlg::applyStocks(const std::vector<STOCK_DEFINE>& keys) {
  if (!m_pResultStocks) {
    reject();
    return;
  }
  // The comparison depends on order: turning [A, B] into [B, A] counts as a change and is
  // accepted.
  if (keys == *m_pResultStocks) {  // the same keys in the same order: nothing changed
    reject();
    return;
  }
  *m_pResultStocks = keys;
  // The pointer is cleared before accept, so that neither hideEvent nor a second confirm can write
  // into the vector again.
  m_pResultStocks = nullptr;
  accept();
}

void CAddPKStocksDlg::loadSelfStocks() {
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!m_pStockModel || !centre) return;
  // Each group into its own vector: whether the centre replaces or extends a vector is its
  // own business, and a stock in both groups belongs to the held part once.
  std::vector<_STOCK_DEFINE> held, chosen;
  centre->GetGroupSelfStocks(L"持仓股", held, SELF_GROUP_TYPE_HOLDING);
  centre->GetGroupSelfStocks(L"自选股", chosen, SELF_GROUP_TYPE_SELF);
  QVector<PK_CANDIDATE_ROW> rows;
  std::set<STOCK_DEFINE> listed;
  for (const std::vector<_STOCK_DEFINE>* group : {&held, &chosen})
    for (const _STOCK_DEFINE& key : *group) {
      STK_PER* record = StockRecord(centre, key);
      // Unknown stocks, stocks that are not listed A shares and keys already listed are all
      // skipped. A row starts checked when its stock is already a chip.
      if (!record || !IsListedAShare(record) || !listed.insert(key).second) continue;
      rows.append(PK_CANDIDATE_ROW{key, readStockName(record), pkStockCode(key), QString(),
                                   m_pUi->widgetTagBar->containsStock(key)});
    }
  showCandidates(rows);
}

void CAddPKStocksDlg::showCandidates(const QVector<PK_CANDIDATE_ROW>& rows) {
  m_pStockModel->setRows(rows);
  // On an empty model selectRow(0) selects nothing.
  m_pUi->tableViewStocks->scrollToTop();
  m_pUi->tableViewStocks->selectRow(0);
}

bool CAddPKStocksDlg::showsCandidates() const { return m_curTab == 0 && !m_pUi->widgetTagBar->stocks().isEmpty(); }

void CAddPKStocksDlg::onSearchItemSelected(const SEARCH_ITEM& item) {
  const STOCK_INFO info{pkStockKey(item.market, item.code), item.name};
  // When the tag bar refuses the stock, the view stays as it is.
  if (!m_pUi->widgetTagBar->addStock(info)) return;
  // Redrawing the current tab refreshes it: on tab 0 the first chip turns the pair rows into the
  // candidate list. Focus returns to the search box so the user can keep typing.
  switchTab(m_curTab);
  m_pUi->widgetEditSearch->setFocus(Qt::OtherFocusReason);
}

bool CAddPKStocksDlg::onStockCheckChanged(const STOCK_INFO& info, bool selected) {
  // Adding depends on the tag bar's answer, which goes back to the model; removing always
  // succeeds.
  if (selected) return m_pUi->widgetTagBar->addStock(info);
  m_pUi->widgetTagBar->removeStock(info);
  return true;
}

void CAddPKStocksDlg::onCapacityChanged(bool bFull) {
  // When the last chip goes on tab 0, the pair rows come back.
  if (m_pUi->widgetTagBar->stocks().isEmpty() && m_curTab == 0) switchTab(0);
  // The delegate is told whether the chips are full, and the viewport is repainted so every row is
  // drawn in the new state.
  m_pStockDelegate->setFull(bFull);
  m_pUi->tableViewStocks->viewport()->update();
}

void CAddPKStocksDlg::keyPressEvent(QKeyEvent* event) {
  // Enter confirms only while the confirm button is visible; the base handler then still receives
  // the key.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_pUi->btnConfirm->isVisible())
    on_btnConfirm_clicked();
  QDialog::keyPressEvent(event);
}

void CAddPKStocksDlg::showEvent(QShowEvent* event) {
  CDialogBase::showEvent(event);
  m_pUi->widgetEditSearch->setFocus(Qt::OtherFocusReason);
}

void CAddPKStocksDlg::hideEvent(QHideEvent* event) {
  // After hiding, no confirm can reach the caller's vector.
  m_pResultStocks = nullptr;
  CDialogBase::hideEvent(event);
}

void CAddPKStocksDlg::moveEvent(QMoveEvent* event) {
  CDialogBase::moveEvent(event);
  setFocus(Qt::OtherFocusReason);
}

bool CAddPKStocksDlg::recvBroadcast(int type, BROADCAST_DATA) {
  // Only the skin broadcast is handled, and every type returns true.
  if (type == kSkinChanged) {
    setQss();
    m_pStockDelegate->loadPaletteItems();
    if (isVisible()) update();
  }
  return true;
}
