/*
 * Lists the comparisons saved in the market-data centre as table rows and turns clicks on those
 * rows into actions. refreshRecords turns each stored record into a row of uuid, time and the
 * stocks the centre still knows, reverses the order and hands the rows to the model. The delegate
 * reports detail, delete and stock clicks as a row index, plus a column for stocks, and each
 * handler looks the row up again through the model. A detail click emits the row's stocks and
 * uuid, a delete removes the record from the centre and then from the model, and a stock click
 * sends an element command to the host's event processor.
 */
#include "qdlgforge/pkelements/CElementPkHistoryRecords.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <memory>

#include "MiscKit.h"
#include "qdlgforge/pkelements/CPkRecordHeaderView.h"
#include "qdlgforge/pkelements/CPkRecordTableView.h"
#include "qdlgforge/pkelements/CPkRecordTableViewModel.h"
#include "qdlgforge/pkelements/CPkRecordTableViewStyleDelegate.h"
#include "qdlgforge/pkelements/PkEnvObjects.h"

namespace {

// A code field may fill all 16 characters without a terminator.
std::string codeText(const STOCK_DEFINE& stock) {
  // strnlen stops at the array size, so a code that fills all 16 bytes gives a 16-character string
  // and nothing past the field is read.
  return std::string(stock.code, strnlen(stock.code, sizeof(stock.code)));
}

// The name stands at the record's start in GB2312, within its 32 bytes.
QString stockName(const STK_PER& info) {
  // The name is bounded the same way before conversion; the wide buffer GB2312ToUnicode hands back
  // is then owned by the unique_ptr and freed with delete[].
  const std::string name(info.szName, strnlen(info.szName, sizeof(info.szName)));
  wchar_t* wide = nullptr;
  // A failed conversion or a null buffer gives an empty name, and the stock still appears in its
  // row.
  if (!GB2312ToUnicode(name.c_str(), wide) || !wide) return QString();
  std::unique_ptr<wchar_t[]> owned(wide);
  return QString::fromWCharArray(owned.get());
}

// Replaces the five XML special characters with entities so the text can sit inside an element of
// the command parameters; for example "A&B" becomes "A&amp;B", and every other byte passes through
// unchanged.
std::string xmlEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

CElementPkHistoryRecords::CElementPkHistoryRecords(QWidget* parent) : QWidget(parent) {
  // These registrations let the stock vector and the uuid string travel through queued connections
  // of the reopen signal.
  qRegisterMetaType<std::string>("std::string");
  qRegisterMetaType<QVector<STOCK_DEFINE>>("QVector<STOCK_DEFINE>");
  if (objectName().isEmpty()) setObjectName("CElementPkHistoryRecords");
  resize(763, 486);
  setWindowTitle("Form");
  m_layout = new QVBoxLayout(this);
  m_layout->setObjectName("verticalLayout");
  m_layout->setSpacing(0);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_tableView = new CPkRecordTableView(this);
  m_tableView->setObjectName("tableViewPKHistory");
  m_layout->addWidget(m_tableView, 1);
  setAttribute(Qt::WA_StyledBackground);

  // Tracking on both the view and its viewport lets the delegate see mouse moves without a pressed
  // button.
  m_tableView->setMouseTracking(true);
  m_tableView->viewport()->setMouseTracking(true);
  m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tableView->setShowGrid(false);
  m_tableView->setWordWrap(false);
  m_tableView->setCornerButtonEnabled(false);
  m_tableView->setFocusPolicy(Qt::NoFocus);
  m_tableView->setSelectionMode(QAbstractItemView::NoSelection);

  m_model = new CPkRecordTableViewModel(this);
  m_tableView->setModel(m_model);
  m_delegate = new CPkRecordTableViewStyleDelegate(m_tableView);
  m_tableView->setStyleDelegate(m_delegate);

  m_header = new CPkRecordHeaderView(m_tableView);
  m_tableView->setHorizontalHeader(m_header);
  m_header->setFixedHeight(40);
  m_header->setStretchLastSection(false);
  m_tableView->verticalHeader()->hide();

  // The time and operation columns keep fixed widths of 130 and 100, and every stock column
  // between them stretches to share what is left.
  m_header->setSectionResizeMode(CPkRecordTableViewModel::COLUMN_TIME, QHeaderView::Fixed);
  m_header->resizeSection(CPkRecordTableViewModel::COLUMN_TIME, 130);
  for (int column = CPkRecordTableViewModel::COLUMN_FIRST_STOCK; column <= CPkRecordTableViewModel::COLUMN_LAST_STOCK;
       ++column)
    m_header->setSectionResizeMode(column, QHeaderView::Stretch);
  m_header->setSectionResizeMode(CPkRecordTableViewModel::COLUMN_OPERATION, QHeaderView::Fixed);
  m_header->resizeSection(CPkRecordTableViewModel::COLUMN_OPERATION, 100);

  connect(m_delegate, &CPkRecordTableViewStyleDelegate::detailClicked, this,
          &CElementPkHistoryRecords::onRecordDetailClicked);
  connect(m_delegate, &CPkRecordTableViewStyleDelegate::deleteClicked, this,
          &CElementPkHistoryRecords::onRecordDeleteClicked);
  connect(m_delegate, &CPkRecordTableViewStyleDelegate::stockClicked, this,
          &CElementPkHistoryRecords::onRecordStockClicked);
}

void CElementPkHistoryRecords::refreshRecords() {
  CComPtr<CDataMgr> dataMgr = pkDataCentre();
  // Without a centre the function returns before touching the model, so the rows already shown
  // stay.
  if (!dataMgr) return;
  std::vector<StockPkRecord> records;
  dataMgr->GetAllStockPkRecords(records);
  QVector<PkRecordRow> rows;
  rows.reserve(static_cast<int>(records.size()));
  for (const StockPkRecord& record : records) {
    PkRecordRow row;
    row.uuid = record.strUuid;
    // The stored time is read as UTF-8 with its explicit length, so it is not cut at an embedded
    // NUL.
    row.time = QString::fromUtf8(record.strTime.c_str(), static_cast<int>(record.strTime.size()));
    for (const _STOCK_DEFINE& stock : record.vecStock) {
      const std::string code = codeText(stock);
      STK_PER* info = dataMgr->GetOneStkInfo(code.c_str(), stock.market);
      if (!info) continue;  // no longer known: left out, the rest shift left
      row.stocks.append({stock, QString::fromStdString(code), stockName(*info)});
    }
    rows.append(row);
  }
  std::reverse(rows.begin(), rows.end());  // the newest first
  m_model->setRecords(std::move(rows));
}

void CElementPkHistoryRecords::updateStyle() {
  m_header->updateStyle();
  m_delegate->updateStyle();
  m_tableView->viewport()->update();
  m_header->viewport()->update();
}

std::string CElementPkHistoryRecords::stockCommandParams(const std::string& code, int market) {
  // For code "600000" and market 1 the result is
  // "<params><code>600000</code><market>1</market><change_style_with_cyc>1</change_style_with_cyc></params>".
  const std::string style = "change_style_with_cyc";
  return "<params><code>" + xmlEscaped(code) + "</code><market>" + std::to_string(market) + "</market><" + style +
         ">1</" + style + "></params>";
}

void CElementPkHistoryRecords::onRecordDetailClicked(int nRow) {
  const PkRecordRow* row = m_model->record(nRow);
  // A row the model does not return ends the handler, so an out-of-date index emits nothing.
  if (!row) return;
  QVector<STOCK_DEFINE> stocks;
  for (const PkRecordStock& stock : row->stocks) stocks.append(stock.stock);
  emit showPkRecordDetail(stocks, row->uuid);
}

void CElementPkHistoryRecords::onRecordDeleteClicked(int nRow) {
  CComPtr<CDataMgr> dataMgr = pkDataCentre();
  const PkRecordRow* row = m_model->record(nRow);
  const std::string uuid = row ? row->uuid : std::string();
  if (!dataMgr || uuid.empty()) return;
  // The model row goes only when the centre reports a successful delete; after a failed delete the
  // table stays as it is.
  if (dataMgr->DeleteStockPkRecord(uuid)) m_model->removeRecord(nRow);
}

void CElementPkHistoryRecords::onRecordStockClicked(int nRow, int nCol) {
  CComPtr<CDataMgr> dataMgr = pkDataCentre();
  CComPtr<IElementEventProcessor> processor = pkElementEventProcessor();
  if (!dataMgr || !processor) return;
  const PkRecordRow* row = m_model->record(nRow);
  // The stock position is the column less one and counts only the stocks kept at refresh; any
  // position outside the row's stocks ends the handler.
  const int position = nCol - 1;
  if (!row || position < 0 || position >= row->stocks.size()) return;
  const STOCK_DEFINE& stock = row->stocks[position].stock;
  const std::string code = codeText(stock);
  // The stock is looked up again because the centre may no longer know it since the rows were
  // read.
  if (!dataMgr->GetOneStkInfo(code.c_str(), stock.market)) return;
  const std::string params = stockCommandParams(code, stock.market);
  processor->ProcessElementEvent(0, "fszs", params.c_str(), "COMMAND", 0, 0);
}

void CElementPkHistoryRecords::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Reading after the base show means every showing shows the centre's current records.
  refreshRecords();
}
