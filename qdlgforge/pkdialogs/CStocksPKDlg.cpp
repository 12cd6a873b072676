/*
 * The stock comparison dialog has two pages, switched by two buttons: a detail page showing the
 * compared stocks in the PK list, and a history page of saved comparisons. Stocks arrive from a
 * packager in setDlgParam or from a history record. m_currentRecordUuid tells a save whether to
 * update that record or add a new one. New records stop at 100, and save clicks are accepted at
 * most once per 1.5 seconds. The window size is read from the general config at construction and
 * written back on hide, and broadcasts restyle, close or refresh the dialog.
 */
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"

#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "CPackager.h"
#include "FrameKit.h"
#include "MiscKit.h"
#include "elementkit/ElementKit.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qdlgforge/pkelements/CElementPkHistoryRecords.h"
#include "qdlgforge/pkelements/PkEnvObjects.h"
#include "qdlgforge/pklist/CStockPKList.h"

namespace {

constexpr int kSkinChanged = 135;
constexpr int kUserChanged = 183;
constexpr int kRecordsChanged = 244;
constexpr int kPkDialogShown = 10028;
constexpr int kMinimumWidth = 650;
constexpr int kMinimumHeight = 380;
// Save clicks closer together than this are ignored.
constexpr int64_t kSaveGuardMs = 1500;
constexpr int kRecordLimit = 100;
const wchar_t kSizeSection[] = L"StocksPKDlg";
const wchar_t kSizeKey[] = L"StocksPKDlgSize";

// A monotonic clock: setting the system clock back cannot hold saving off.
int64_t monotonicMs() {
  // Only the timer's reference reading is used, so a fresh timer per call is enough.
  QElapsedTimer timer;
  timer.start();
  return timer.msecsSinceReference();
}

// Leading decimal digits as a number; anything else counts as 0 ("12ab" 12, "x" 0).
int leadingNumber(const QString& text) {
  int digits = 0;
  while (digits < text.size() && digits < 9 && text[digits].isDigit()) ++digits;
  // At most 9 digits are read, so the value fits an int: "1234567890" gives 123456789.
  return text.left(digits).toInt();
}

std::vector<_STOCK_DEFINE> toRecordStocks(const QVector<STOCK_DEFINE>& stocks) {
  return std::vector<_STOCK_DEFINE>(stocks.begin(), stocks.end());
}

// The history's failure tip: the limit of records reached, or a save the centre refused, as it
// does when the saved records would grow past what it can read back (deleting some makes
// room). A refused save never shows the toast of a saved one.
void showHistoryFullTip(QWidget* dialog) {
  DoModalCustomTipDlg(CStringW(L"当前PK历史已达上限，请删除一些后再保存。"), CStringW(L"提示"),
                      win32::WindowHandleOf(dialog), KW_CUSTOM_TIP_ICON_WARNING);
}

}  // namespace

CStocksPKDlg::CStocksPKDlg(CStockPKDataManager& manager, QWidget* parent)
    : CDialogBase(parent, false), m_clock(monotonicMs), m_manager(manager) {
  // The sheet before the content: each widget made under it is styled once, where a sheet set
  // after them would style every one of them again.
  setQss();
  ui.setupUi(contentWidget(), manager);
  setTitleButtons(TITLE_BUTTON_CLOSE | TITLE_BUTTON_MAX | TITLE_BUTTON_MIN);
  setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
  setDialogAttribute(DIALOG_ATTRIBUTE_RESIZABLE, true);
  showPosition = 0;  // placed by its own first show, not over the parent

  setCurrentPage(0);
  setObjectName("CStocksPKDlg");
  setTitle(QStringLiteral("股票PK"));
  // Registers the skin, records and user broadcasts that recvBroadcast handles.
  addRegisterBroadTypes({kSkinChanged, kRecordsChanged, kUserChanged});

  connect(ui.btnPKDetail, &QPushButton::clicked, this, &CStocksPKDlg::on_btnPKDetail_clicked);
  connect(ui.btnPKHistory, &QPushButton::clicked, this, &CStocksPKDlg::on_btnPKHistory_clicked);
  connect(ui.btnSaveRecord, &QPushButton::clicked, this, &CStocksPKDlg::on_btnSaveRecord_clicked);
  connect(ui.widgetPKHistory, &CElementPkHistoryRecords::showPkRecordDetail, this, &CStocksPKDlg::onShowPkRecordDetail);

  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // loadDialogSize may change m_dialogSize before it is applied here.
  loadDialogSize();
  resize(m_dialogSize);
}

CStocksPKDlg::~CStocksPKDlg() = default;

QString CStocksPKDlg::qssFile() { return "stocksPKDlg.qss"; }

void CStocksPKDlg::loadDialogSize() {
  std::wstring value;
  // The stored text is "width,height"; with no entry or no comma the size stays as it was.
  if (!GeneralConfigOper::GetGeneralConfig(kSizeSection, kSizeKey, value)) return;
  const QString text = QString::fromStdWString(value);
  const int comma = text.indexOf(',');
  if (comma < 0) return;
  const int width = leadingNumber(text.left(comma));
  const int height = leadingNumber(text.mid(comma + 1));
  // Each side is taken only if it reaches its minimum: "800,300" sets the width to 800 and keeps
  // the height.
  if (width >= kMinimumWidth) m_dialogSize.setWidth(width);
  if (height >= kMinimumHeight) m_dialogSize.setHeight(height);
}

bool CStocksPKDlg::setDlgParam(const void* param) {
  if (!param) return false;
  auto* object = static_cast<IUnknown*>(const_cast<void*>(param));
  // Any other object type is refused with false, as a null parameter is above.
  auto* packager = dynamic_cast<CPackager<_STOCK_DEFINE>*>(object);
  if (!packager) return false;
  packager->AddRef();
  m_currentRecordUuid.clear();  // a new comparison
  showStocks(QVector<STOCK_DEFINE>{packager->m_data});
  packager->Release();  // a packager its creator left at 0 goes here
  return true;
}

void CStocksPKDlg::showStocks(const QVector<STOCK_DEFINE>& stocks) { ui.widgetPkList->setStocks(stocks, true); }

void CStocksPKDlg::setCurrentPage(int page) {
  m_currentPage = page;
  // The Checked property is a string for the stylesheet to match. Unpolish and polish make the
  // style read it again.
  ui.btnPKDetail->setProperty("Checked", page == 0 ? "true" : "false");
  ui.btnPKHistory->setProperty("Checked", page != 0 ? "true" : "false");
  for (QPushButton* button : {ui.btnPKDetail, ui.btnPKHistory}) {
    button->style()->unpolish(button);
    button->style()->polish(button);
  }
  // Page 0 is the detail page; any other value shows the history.
  const bool detail = page == 0;
  ui.widgetPKDetail->setVisible(detail);
  ui.labelOnlySupportHSJTip->setVisible(detail);
  ui.btnSaveRecord->setVisible(detail);
  ui.widgetPKHistory->setVisible(!detail);
  ui.labelMaxHistoryCountTip->setVisible(!detail);
  hideShortTimeTip();
}

void CStocksPKDlg::on_btnPKDetail_clicked() {
  if (m_currentPage != 0) setCurrentPage(0);
}

void CStocksPKDlg::on_btnPKHistory_clicked() {
  if (m_currentPage != 1) setCurrentPage(1);
}

void CStocksPKDlg::onShowPkRecordDetail(QVector<STOCK_DEFINE> vecStocks, std::string strUuid) {
  setCurrentPage(0);
  showStocks(vecStocks);
  m_currentRecordUuid = strUuid;  // a later save updates this record
}

void CStocksPKDlg::on_btnSaveRecord_clicked() {
  const int64_t now = m_clock();
  if (now - m_lastSaveClickMs < kSaveGuardMs) return;  // a negative gap is ignored too
  m_lastSaveClickMs = now;                             // first, so a save that fails later still starts a new guard

  CComPtr<CDataMgr> dataMgr = pkDataCentre();
  if (!dataMgr) return;
  const QVector<STOCK_DEFINE> stocks = m_manager.currentStocks();
  // With no stocks shown there is nothing to save, and no tip appears.
  if (stocks.isEmpty()) return;

  // A record whose uuid is known but no longer exists falls through and is saved as a new one.
  if (!m_currentRecordUuid.empty() && dataMgr->IsExistStockPkRecord(m_currentRecordUuid)) {
    StockPkRecord record;
    record.strUuid = m_currentRecordUuid;
    record.vecStock = toRecordStocks(stocks);
    if (dataMgr->UpdateStockPkRecord(record)) showShortTimeTip(QStringLiteral("更新成功！"), 1500);
    else showHistoryFullTip(this);
    return;
  }
  // The limit applies only to new records; an update never counts against it.
  if (dataMgr->GetStockPkRecordCount() >= kRecordLimit) {
    showHistoryFullTip(this);
    return;
  }
  StockPkRecord record;
  record.vecStock = toRecordStocks(stocks);
  if (dataMgr->AddStockPkRecord(record)) {
    // Keeping the new uuid makes the next save of this comparison an update.
    m_currentRecordUuid = record.strUuid;
    showShortTimeTip(QStringLiteral("保存成功！"), 1500);
  } else {
    showHistoryFullTip(this);
  }
}

void CStocksPKDlg::showShortTimeTip(const QString& text, int ms) {
  // The tip label is made on first use and reused afterwards.
  if (!m_shortTimeTip) {
    m_shortTimeTip = new QLabel(this);
    m_shortTimeTip->hide();
    m_shortTimeTip->setFocusPolicy(Qt::NoFocus);
    m_shortTimeTip->setFixedSize(150, 60);
    m_shortTimeTip->setObjectName("labelShortTimeTip");
    m_shortTimeTip->setAlignment(Qt::AlignCenter);
  }
  m_shortTimeTip->setText(text);
  const QPoint centre = rect().center();
  m_shortTimeTip->move(centre.x() - m_shortTimeTip->width() / 2, centre.y() - m_shortTimeTip->height() / 2);
  m_shortTimeTip->show();
  m_shortTimeTip->raise();
  // Each tip hides itself after `ms` milliseconds through a timer tied to the dialog.
  QTimer::singleShot(ms, this, &CStocksPKDlg::hideShortTimeTip);
}

void CStocksPKDlg::hideShortTimeTip() {
  if (m_shortTimeTip && m_shortTimeTip->isVisible()) m_shortTimeTip->hide();
}

void CStocksPKDlg::postPkDialogShown(bool shown) {
  CComPtr<CDataMgr> dataMgr = pkDataCentre();
  if (!dataMgr) return;
  auto* receiver = dynamic_cast<CViewManager*>(dataMgr->GetReceiverWnd());
  // Only a receiver that is a CViewManager hears whether the dialog is shown (1) or hidden (0).
  if (receiver) receiver->PostBroadcastCommand(kPkDialogShown, shown ? 1 : 0);
}

void CStocksPKDlg::showEvent(QShowEvent* event) {
  CDialogBase::showEvent(event);  // the frame's mouse watch; no placement (showPosition 0)
  postPkDialogShown(true);
  // Every show starts on the detail page.
  if (m_currentPage != 0) setCurrentPage(0);
  if (m_firstShow) {
    m_firstShow = false;
    centreOnCursorScreen();
  }
}

void CStocksPKDlg::centreOnCursorScreen() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QRect placed = geometry();
  placed.moveCenter(area.center());
  // When the dialog is larger than the screen area, its top and left edges are kept inside, so the
  // title bar stays reachable.
  if (placed.top() < area.top()) placed.moveTop(area.top());
  if (placed.left() < area.left()) placed.moveLeft(area.left());
  move(placed.topLeft());
}

void CStocksPKDlg::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  postPkDialogShown(false);
  hideShortTimeTip();
  // A maximized or unchanged size is not written back, so the stored value remains the last normal
  // size.
  if (isMaximized() || size() == m_dialogSize) return;
  m_dialogSize = size();
  const QString value = QString("%1,%2").arg(m_dialogSize.width()).arg(m_dialogSize.height());
  GeneralConfigOper::SetGeneralConfig(kSizeSection, kSizeKey, value.toStdWString().c_str());
}

bool CStocksPKDlg::recvBroadcast(int type, BROADCAST_DATA data) {
  if (type == kSkinChanged) {
    setQss();
    ui.widgetPKHistory->updateStyle();
    if (isVisible()) update();
  } else if (type == kUserChanged) {
    // A change of user closes the dialog if it is visible.
    if (isVisible()) close();
  } else if (type == kRecordsChanged) {
    if (ui.widgetPKHistory->isVisible()) ui.widgetPKHistory->refreshRecords();
  }
  // Every broadcast type, handled or not, is passed on to the frame.
  return CDialogBase::recvBroadcast(type, data);
}
