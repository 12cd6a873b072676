/*
 * Draws a bar chart of one formula's value for each stock of the current comparison. Every
 * data-manager signal leads to recalculate. recalculate reads the values through an
 * IPKCompareValues source (by default one built over the manager), scales them to an axis, and
 * lays out the bars. paintEvent only draws what recalculate and layoutBars left behind. Stock
 * names come from the market-data centre when the stock list changes. A stock without a name still
 * gets a bar, but no label and no tooltip. The skin broadcast reloads the stylesheet, colours and
 * fonts.
 */
#include "qdlgforge/pkelements/CElementPKCompare.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cfloat>

#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "elementkit/ElementKit.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qdlgforge/pkelements/PKCompareAxis.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

// The broadcast type that the constructor registers and that recvBroadcast answers by restyling.
constexpr int kSkinChanged = 135;

// The palette's entry when it has one for the key; else the member stays as it is.
void readColor(CKWPaletteLoad& palette, const char* key, QColor& color) {
  if (const QColor* found = palette.getCustomColor(QString::fromLatin1(key))) color = *found;
}
void readFont(CKWPaletteLoad& palette, const char* key, QFont& font) {
  if (const QFont* found = palette.getCustomFont(QString::fromLatin1(key))) font = *found;
}

}  // namespace

// The palette loads before any data, so the first paint already has its colours. The stock list
// and the report are read only when currentStockPKListChanged arrives.
CElementPKCompare::CElementPKCompare(CStockPKDataManager& manager, QWidget* parent)
    : CKWWidget(parent), m_pDataManager(&manager) {
  setQss();
  setMouseTracking(true);
  addRegisterBroadTypes({kSkinChanged});
  loadPalette();
  m_values = std::make_shared<CPKCompareManagerValues>(m_pDataManager);
  connectDataManager();
}

CElementPKCompare::~CElementPKCompare() = default;

QString CElementPKCompare::qssFile() { return QStringLiteral("element_pk_compare.qss"); }

bool CElementPKCompare::initObject(WIDGET_ATTRI) { return true; }

// A new source takes effect at once. A null source empties the chart through recalculate's guard.
void CElementPKCompare::setValueSource(std::shared_ptr<IPKCompareValues> values) {
  m_values = std::move(values);
  recalculate();
}

void CElementPKCompare::loadPalette() {
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  if (!palette) return;
  readColor(*palette, "PkFinanceTrend.BkColor", m_bkColor);
  readColor(*palette, "ElementBKComponentStockTrend.Orange", m_markerColor);
  readColor(*palette, "PkFinanceTrend.Text", m_textColor);
  readColor(*palette, "PkFinanceTrend.Line", m_lineColor);
  readColor(*palette, "ElementWarrantHistoryTrend.Blue", m_barColor);
  readColor(*palette, "addPKStocksDlg.btnSelectPK", m_nameColor);
  readFont(*palette, "TextFont.Font13", m_emptyFont);
  readFont(*palette, "TextFont.Font11", m_titleFont);
  readFont(*palette, "TextFont.Font9", m_textFont);
}

void CElementPKCompare::connectDataManager() {
  if (!m_pDataManager) return;
  CStockPKDataManager* manager = m_pDataManager;
  connect(manager, &CStockPKDataManager::refreshQuoteData, this, &CElementPKCompare::onRefreshQuoteData);
  connect(manager, &CStockPKDataManager::refreshStockPKNormalData, this,
          &CElementPKCompare::onRefreshStockPKNormalData);
  connect(manager, &CStockPKDataManager::refreshStockPKFinanceData, this,
          &CElementPKCompare::onRefreshStockPKFinanceData);
  connect(manager, &CStockPKDataManager::refreshStockAllData, this, &CElementPKCompare::onRefreshStockAllData);
  connect(manager, &CStockPKDataManager::refreshFormulaList, this, &CElementPKCompare::onRefreshFormulaList);
  connect(manager, &CStockPKDataManager::currentStockPKListChanged, this,
          &CElementPKCompare::onCurrentStockPKListChanged);
  connect(manager, &CStockPKDataManager::currentSelectedFormulaChanged, this,
          &CElementPKCompare::onCurrentSelectedFormulaChanged);
}

void CElementPKCompare::onRefreshQuoteData(QVector<STOCK_DEFINE>) { recalculate(); }
void CElementPKCompare::onRefreshStockPKNormalData(QVector<STOCK_DEFINE>) { recalculate(); }
void CElementPKCompare::onRefreshStockPKFinanceData(QVector<STOCK_DEFINE>) { recalculate(); }
void CElementPKCompare::onRefreshStockAllData(QVector<STOCK_DEFINE>) { recalculate(); }
void CElementPKCompare::onRefreshFormulaList() { recalculate(); }

// The name map is only ever added to. A stock missing from the centre keeps any earlier name, or
// has none. Names of stocks that have left the comparison stay in the map but are never looked up
// for bars.
void CElementPKCompare::onCurrentStockPKListChanged() {
  if (!m_pDataManager) return;
  m_vecStock = m_pDataManager->currentStocks();
  m_strReport = m_pDataManager->currentReport();
  recalculate();

  CComPtr<CDataMgr> dataMgr = pkDataCentre();
  if (!dataMgr) return;
  for (const STOCK_DEFINE& stock : m_vecStock) {
    // The key's code may fill all 16 bytes without a terminator.
    const std::string code(stock.code, strnlen(stock.code, sizeof(stock.code)));
    if (const STK_PER* record = dataMgr->GetOneStkInfo(code.c_str(), stock.market))
      m_mapStockName[stock] = QString::fromStdWString(GetStkName(record).Str());
  }
  update();
}

void CElementPKCompare::onCurrentSelectedFormulaChanged(STOCK_PK_FORMULA_ID formulaID) {
  m_nFormulaId = formulaID;
  recalculate();
}

void CElementPKCompare::recalculate() {
  // With no manager, no source, no stocks or a formula id of 0, everything is cleared. paintEvent
  // then shows its empty text.
  if (!m_pDataManager || !m_values || m_vecStock.isEmpty() || m_nFormulaId == 0) {
    m_listValue.clear();
    m_listBarRect.clear();
    m_bHasData = false;
    update();
    return;
  }
  const FormulaItem item = m_values->formulaItem(m_nFormulaId);
  m_strFormulaName = item.name;
  // The unit is reset from the formula item on every run, so the axis word added below never piles
  // up.
  m_strUnit = item.unit;
  m_listValue.clear();
  m_bHasData = true;
  for (const STOCK_DEFINE& stock : m_vecStock) {
    // DBL_MAX marks a missing value. A stock the source leaves at DBL_MAX is dropped, so
    // m_listValue can be shorter than m_vecStock, and bar i belongs to m_listValue[i].
    double value = DBL_MAX;
    m_values->formulaValue(stock, m_nFormulaId, m_strReport, &value);
    if (value != DBL_MAX) m_listValue.append({stock, value});
  }
  // When every value is missing, the chart shows "该指标暂不支持" instead of bars.
  if (m_listValue.isEmpty()) {
    m_listBarRect.clear();
    m_bHasData = false;
    update();
    return;
  }
  const auto [lowest, highest] =
      std::minmax_element(m_listValue.cbegin(), m_listValue.cend(),
                          [](const PKCompareValue& a, const PKCompareValue& b) { return a.value < b.value; });
  // The axis comes from the lowest and highest value. Values are divided by the axis divisor, so
  // bars and labels use the same scaled unit. For example, a divisor of 100 turns 2500 into 25.
  const PKCompareAxis axis = pkCompareAxis(lowest->value, highest->value);
  m_dAxisTop = axis.top;
  m_dAxisBottom = axis.bottom;
  if (!axis.word.isEmpty()) m_strUnit = axis.word + m_strUnit;
  for (PKCompareValue& entry : m_listValue) entry.value /= axis.divisor;
  layoutBars();
  update();
}

// Bars are rebuilt from the scaled values and the current size. pkCompareBars also writes the gap
// between bars, which the name labels use.
void CElementPKCompare::layoutBars() {
  m_listBarRect.clear();
  m_dBarGap = 0;
  if (m_listValue.isEmpty() || !m_bHasData) return;
  QVector<double> numbers;
  for (const PKCompareValue& entry : m_listValue) numbers.append(entry.value);
  for (const QRectF& bar : pkCompareBars(numbers, m_dAxisTop, m_dAxisBottom, size(), &m_dBarGap))
    m_listBarRect.append(bar);
}

QString CElementPKCompare::formulaValueText(const STOCK_DEFINE& stock, int id) {
  if (!m_values) return QStringLiteral("--");
  // A null out-pointer asks the source for the value's text form. Without a source the text is
  // "--".
  return m_values->formulaValue(stock, id, m_strReport, nullptr);
}

void CElementPKCompare::resizeEvent(QResizeEvent* event) {
  CKWWidget::resizeEvent(event);
  layoutBars();
  update();
}

// The first bar under the cursor whose stock has a name gets a tooltip. Bars without a name are
// passed over, and the search goes on to the next bar.
void CElementPKCompare::mouseMoveEvent(QMouseEvent* event) {
  for (int i = 0; i < m_listBarRect.size() && i < m_listValue.size(); ++i) {
    if (!m_listBarRect[i].contains(event->pos())) continue;
    const STOCK_DEFINE& stock = m_listValue[i].stock;
    auto name = m_mapStockName.constFind(stock);
    if (name == m_mapStockName.constEnd()) continue;
    const QString text = QStringLiteral("%1：%2").arg(name.value(), formulaValueText(stock, m_nFormulaId));
    QToolTip::showText(event->globalPos(), text, this);
    update();
    return;
  }
  QToolTip::hideText();
  update();
}

void CElementPKCompare::leaveEvent(QEvent* event) {
  QToolTip::hideText();
  update();
  CKWWidget::leaveEvent(event);
}

// A restyle repaints only while the element is showing. Every broadcast type, handled or not, goes
// on to the base class.
bool CElementPKCompare::recvBroadcast(int type, BROADCAST_DATA data) {
  if (type == kSkinChanged) {
    setQss();
    loadPalette();
    if (getAppearState()) update();
  }
  return IBroadcastClass::recvBroadcast(type, data);
}

void CElementPKCompare::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), m_bkColor);
  // No stocks takes precedence over no data, so an empty comparison always reads "暂无股票".
  const QString empty = m_vecStock.isEmpty()                     ? QStringLiteral("暂无股票")
                        : (!m_bHasData || m_listValue.isEmpty()) ? QStringLiteral("该指标暂不支持")
                                                                 : QString();
  if (!empty.isEmpty()) {
    painter.setPen(m_textColor);
    painter.setFont(m_emptyFont);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter, empty);
    return;
  }
  const QRectF plot = pkComparePlotRect(size());
  paintTitle(painter);
  paintAxis(painter, plot);
  paintNamesAndBars(painter, plot);
}

// Draws a 2 x 12 marker at (10, 16), then the lead text, then the formula name 2 pixels after it
// in the name colour.
void CElementPKCompare::paintTitle(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_markerColor);
  painter.drawRect(10, 16, 2, 12);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(m_titleFont);
  const QString lead = QStringLiteral("数据对比-");
  const int leadWidth = QFontMetrics(m_titleFont).horizontalAdvance(lead);
  painter.setPen(m_textColor);
  painter.drawText(QRect(20, 6, leadWidth, 30), Qt::AlignLeft | Qt::AlignVCenter, lead);
  painter.setPen(m_nameColor);
  painter.drawText(QRect(leadWidth + 22, 6, width() - leadWidth - 20, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   m_strFormulaName);
}

// The unit sits above the plot at the left, in the same 42-pixel right-aligned box as the value
// labels.
void CElementPKCompare::paintAxis(QPainter& painter, const QRectF& plot) {
  painter.setFont(m_textFont);
  if (!m_strUnit.isEmpty()) {
    painter.setPen(m_textColor);
    painter.drawText(QRectF(0, plot.top() - 25, 42, 20), Qt::AlignRight | Qt::AlignVCenter, m_strUnit);
  }
  painter.setPen(m_lineColor);
  painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));

  const double range = m_dAxisTop - m_dAxisBottom;
  const int decimals = pkCompareLabelDecimals(m_dAxisTop, m_dAxisBottom);
  painter.setPen(m_textColor);
  // Six labels step through fifths from bottom to top. For example, bottom 0 and top 100 give 0,
  // 20, 40, 60, 80 and 100.
  for (int i = 0; i <= 5; ++i) {
    const double y = plot.bottom() - i * plot.height() / 5;
    painter.drawText(QRectF(0, y - 10, 42, 20), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(m_dAxisBottom + i * range / 5, 'f', decimals));
  }
  // A zero range is skipped so the division cannot be by zero. The zero line is drawn only when
  // zero lies on the axis. For example, bottom -50 and top 150 put it a quarter of the plot's
  // height above the bottom.
  if (range != 0) {
    const double zero = plot.bottom() - plot.height() * (0 - m_dAxisBottom) / range;
    if (plot.top() <= zero && zero <= plot.bottom()) {
      painter.setPen(m_lineColor);
      painter.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    }
  }
}

void CElementPKCompare::paintNamesAndBars(QPainter& painter, const QRectF& plot) {
  painter.setPen(m_textColor);
  painter.setFont(m_textFont);
  const QFontMetrics metrics(m_textFont);
  for (int i = 0; i < m_listValue.size() && i < m_listBarRect.size(); ++i) {
    auto name = m_mapStockName.constFind(m_listValue[i].stock);
    if (name == m_mapStockName.constEnd()) continue;
    const QRectF& bar = m_listBarRect[i];
    // Each name is centred under its bar, in a box as wide as the bar plus the gap, so
    // neighbouring boxes meet. The name is cut short to fit 2 pixels less than that width.
    const QString shown = metrics.elidedText(name.value(), Qt::ElideRight, int(bar.width() + m_dBarGap - 2));
    painter.drawText(QRectF(bar.left() - m_dBarGap / 2, plot.bottom() + 10, bar.width() + m_dBarGap, 40),
                     Qt::AlignHCenter | Qt::AlignVCenter, shown);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_barColor);
  // Bars are filled after the names, and only as far as both lists reach.
  for (int i = 0; i < m_listBarRect.size() && i < m_listValue.size(); ++i)
    painter.fillRect(m_listBarRect[i], m_barColor);
}
