/*
 * Draws one line per stock, for at most five stocks, of a chosen finance series over trade dates,
 * with data fetched from the data centre by URL. A change in the manager's stock list rebuilds the
 * security codes, drops the data of stocks no longer listed, sends a request and refreshes the
 * legend. The answer comes back through receiveData, must match the last URL sent, and is parsed
 * and merged into m_trendData. recalcValueRange then rebuilds the shared date set and value range,
 * which painting, hover points and the tooltip all index by position. A period change clears the
 * data and asks again, and hiding clears both stocks and data.
 */
#include "qdlgforge/pkelements/CElementStockPkFinanceTrend.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "CPackager.h"
#include "EnvKit.h"
#include "datahub/AnswerRecords.h"
#include "datahub/CDataMgr.h"
#include "datahub/DataComFun.h"
#include "datahub/RequestRecords.h"
#include "elementkit/ElementKit.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qdlgforge/pkdata/PkUrlRequest.h"
#include "qdlgforge/pkelements/CElementStockPkFinanceTrendUi.h"
#include "qdlgforge/pkelements/CExComboBox.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

// Broadcast type registered in the constructor and handled in recvBroadcast to reload the style
// sheet and palette.
constexpr int kSkinChanged = 135;
// Caps the codes built from the stock list; the tooltip also expects exactly this many rows.
constexpr int kMaxStocks = 5;
const wchar_t kAnswerLead[] = L"[CElementStockPkFinanceTrend][onFinanceTrendAnswer]";
const wchar_t kRequestLead[] = L"[CElementStockPkFinanceTrend][requestFinanceTrendData]";

// Every reason goes out under the answer lead, whichever step rejected the data.
void logIgnored(const QString& why) {
  WriteBusCommonLog(kAnswerLead, L"answer ignored: %s", why.toStdWString().c_str());
}

}  // namespace

CElementStockPkFinanceTrend::CElementStockPkFinanceTrend(CStockPKDataManager& manager, QWidget* parent)
    : CKWWidget(parent), m_manager(manager), m_pUi(new CElementStockPkFinanceTrendUi) {
  m_pUi->setupUi(this);
  setMouseTracking(true);
  addRegisterBroadTypes({kSkinChanged});
  setQss();
  loadPaletteColors();
  // The filter on the period box swallows wheel events; see eventFilter.
  m_pUi->dropListCycle->installEventFilter(this);
  // The layout moves the drawing area without resizing the element (the legend shows and hides).
  m_pUi->widgetPaint->installEventFilter(this);
  m_pUi->legend->installEventFilter(this);
  // Reparented to the element so it can be moved in the element's own coordinates, the same ones
  // mouseMoveEvent passes.
  m_pUi->widgetTip->setParent(this);

  connect(m_pUi->dropListCycle, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &CElementStockPkFinanceTrend::onCycleIndexChanged, Qt::UniqueConnection);
  for (int series = 0; series < m_pUi->seriesButtons.size(); ++series)
    connect(m_pUi->seriesButtons[series], &QPushButton::clicked, this, [this, series] { onSeriesClicked(series); });
  connect(&m_manager, &CStockPKDataManager::currentStockPKListChanged, this,
          &CElementStockPkFinanceTrend::onStockPKListChanged, Qt::UniqueConnection);

  // Legend entries stay hidden until a stock list names them.
  for (QWidget* entry : m_pUi->legendEntries) entry->hide();
  m_pUi->widgetTip->hide();
}

CElementStockPkFinanceTrend::~CElementStockPkFinanceTrend() { delete m_pUi; }

QString CElementStockPkFinanceTrend::qssFile() { return QStringLiteral("element_stockpk_financetrend.qss"); }

void CElementStockPkFinanceTrend::loadPaletteColors() {
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  // Without a palette every colour, style and font keeps its current value.
  if (!palette) return;
  auto color = [&palette](const char* key, QColor& out) {
    // A key the palette lacks leaves that colour unchanged.
    if (const QColor* found = palette->getCustomColor(QString::fromLatin1(key))) out = *found;
  };
  auto font = [&palette](const char* key, QFont& out) {
    if (const QFont* found = palette->getCustomFont(QString::fromLatin1(key))) out = *found;
  };
  auto style = [&palette](const char* key) {
    // Gives a style sheet fragment "color:<palette string>;" for the tooltip value labels.
    return QStringLiteral("color:%1;").arg(palette->getCustomColorString(QString::fromLatin1(key)));
  };
  color("PkFinanceTrend.BkColor", m_bkColor);
  color("PkFinanceTrend.Text", m_textColor);
  color("PkFinanceTrend.Line", m_lineColor);
  m_positiveStyle = style("basic.color_positive");
  m_negativeStyle = style("basic.color_negative");
  m_textStyle = style("PkFinanceTrend.Text");
  // Only colours the palette has are appended, so the list can be shorter than five; paintEvent
  // skips any stock without a colour at its position.
  m_stockColors.clear();
  for (const char* key : {"ElementCapitalFlowTrend.Legend.MainInFlow", "ElementCapitalFlowTrend.Legend.SmallInFlow",
                          "ElementWarrantHistoryTrend.Blue", "ElementCapitalFlowTrend.Legend.MiddleInFlow",
                          "ElementCapitalFlowTrend.Legend.BigInFlow"}) {
    if (const QColor* found = palette->getCustomColor(QString::fromLatin1(key))) m_stockColors.append(*found);
  }
  font("TextFont.Font9", m_axisFont);
  font("TextFont.Font13", m_emptyFont);
}

bool CElementStockPkFinanceTrend::eventFilter(QObject* watched, QEvent* event) {
  // The wheel never changes the period.
  if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) return true;
  if (watched == m_pUi->widgetPaint && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    updateChartRects();
  if (watched == m_pUi->legend && event->type() == QEvent::Resize) layOutLegend();
  return QObject::eventFilter(watched, event);
}

void CElementStockPkFinanceTrend::onStockPKListChanged() {
  const QVector<STOCK_DEFINE> stocks = m_manager.currentStocks();
  m_secuCodes.clear();
  for (int i = 0; i < stocks.size() && i < kMaxStocks; ++i) {
    const std::string code(stocks[i].code, strnlen(stocks[i].code, sizeof(stocks[i].code)));
    // "BJ" when IsBJAGu says so, otherwise "SH" for any non-zero market and "SZ" for market 0;
    // code "600000" in market 1 becomes "600000.SH".
    const char* suffix = CDataComFun::IsBJAGu(code.c_str(), stocks[i].market) ? "BJ"
                         : stocks[i].market != 0                              ? "SH"
                                                                              : "SZ";
    m_secuCodes.append(QStringLiteral("%1.%2").arg(QString::fromLatin1(code.c_str()), QLatin1String(suffix)));
  }
  // Pruning before the range is recalculated means only the listed stocks' old data is drawn until
  // the new answer arrives.
  pruneStockData();
  requestFinanceTrendData();
  recalcValueRange();
  update();

  // The legend is updated only when the entry and label lists match in length.
  if (m_pUi->legendEntries.size() != m_pUi->legendLabels.size()) return;
  for (int i = 0; i < m_pUi->legendEntries.size(); ++i) {
    QWidget* entry = m_pUi->legendEntries[i];
    QLabel* name = m_pUi->legendLabels[i];
    if (!entry || !name) continue;
    if (i >= m_secuCodes.size()) {
      entry->hide();
      continue;
    }
    entry->show();
    name->setText(stockNameOf(m_secuCodes[i]));
    // Each entry is as wide as its name's text plus 20 pixels.
    entry->setFixedWidth(QFontMetrics(name->font()).boundingRect(name->text()).width() + 20);
  }
  layOutLegend();
}

void CElementStockPkFinanceTrend::layOutLegend() {
  // Five names do not fit beside each other in a third of the default dialog: the entries go on
  // as many centred lines as the legend's width needs, and the legend grows by a line each.
  constexpr int kSpacing = 20, kLineHeight = 20, kLineGap = 6, kPadding = 6;
  QWidget* legend = m_pUi->legend;
  // Starts with one empty line, so an all-hidden legend still gets one line's height.
  QList<QList<QWidget*>> lines{{}};
  QList<int> widths{0};
  for (QWidget* entry : m_pUi->legendEntries) {
    if (entry->isHidden()) continue;
    const int wider = widths.last() + (lines.last().isEmpty() ? 0 : kSpacing) + entry->width();
    // A new line starts only when the current one already holds an entry; an entry wider than the
    // legend still gets a line alone. With a width of 300 and entries of 120: 120, then 260, then
    // 400 > 300, so the lines are 260 and 120 wide.
    if (!lines.last().isEmpty() && wider > legend->width()) {
      lines.append(QList<QWidget*>());
      widths.append(0);
    }
    widths.last() += (lines.last().isEmpty() ? 0 : kSpacing) + entry->width();
    lines.last().append(entry);
  }
  for (int line = 0; line < lines.size(); ++line) {
    // Each line is centred; a line wider than the legend starts at 0.
    int x = std::max(0, (legend->width() - widths[line]) / 2);
    const int y = kPadding + line * (kLineHeight + kLineGap);
    for (QWidget* entry : lines[line]) {
      entry->setGeometry(x, y, entry->width(), kLineHeight);
      x += entry->width() + kSpacing;
    }
  }
  // Padding above and below, the line heights and the gaps between lines: two lines give 12 + 40 +
  // 6 = 58.
  legend->setFixedHeight(2 * kPadding + lines.size() * kLineHeight + (lines.size() - 1) * kLineGap);
}

void CElementStockPkFinanceTrend::pruneStockData() {
  for (auto it = m_trendData.begin(); it != m_trendData.end();) {
    // erase returns the next iterator, so the loop advances only when it keeps the entry.
    if (m_secuCodes.contains(it.key())) ++it;
    else it = m_trendData.erase(it);
  }
}

void CElementStockPkFinanceTrend::requestFinanceTrendData() {
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return;
  // The data centre's base is a deployment setting: nothing is built in.
  const QString base = QString::fromStdWString(centre->GetUrlConfig(L"datahub_domain_name").Str());
  // Set on every request, and emptyText reads it, so the chart says there is no data while the
  // base is missing.
  m_noDataCentre = base.isEmpty();
  if (m_noDataCentre) {
    static bool s_logged = false;  // once: every stock list and period would say it again
    if (!s_logged) WriteBusCommonLog(kRequestLead, L"datahub_domain_name is not set: no trend data is asked for");
    s_logged = true;
    return;
  }
  // An empty URL sends nothing and leaves m_lastUrl as it was.
  const QString url = financeTrendUrl(base, QStringList(m_secuCodes.begin(), m_secuCodes.end()), m_intervalType);
  if (url.isEmpty()) return;
  // Remembered so onFinanceTrendAnswer can drop answers to earlier requests.
  m_lastUrl = url;
  sendUrlRequest(this, url, QString());
}

bool CElementStockPkFinanceTrend::receiveData(unsigned int code, QSharedPointer<IDataBase> data) {
  auto* value = dynamic_cast<IDataRecvBase*>(data.data());
  // Only URL-request answers carrying an IDataRecvBase are taken; any other call returns false so
  // it can go elsewhere.
  if (code != REQUEST_CMD_URL || !value) return false;
  CComPtr<IUnknown> object;
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  // The low 32 bits of m_nValue are a handle resolved through the global environment to the answer
  // object.
  if (!env || !env->GetObjectByHandle(object, static_cast<UINT>(value->m_nValue & 0xFFFFFFFF))) return false;
  auto* answer = dynamic_cast<CPackager<_NEEDDATA_SAFE>*>(object.p);
  if (!answer) return false;
  // Both the body and the echoed request are needed: the echo carries the URL that is matched
  // against m_lastUrl.
  auto* body = dynamic_cast<CPackager<URL_DATA_SAFE_TAG>*>(answer->m_data.spData.p);
  auto* echo = dynamic_cast<CPackager<_APPLY_URL>*>(answer->m_data.spApply.p);
  if (!body || !echo) return false;
  if (body->m_data.nStatus != 200) {
    logIgnored(QStringLiteral("status %1").arg(body->m_data.nStatus));
    return false;
  }
  if (body->m_data.vecData.empty()) {
    logIgnored(QStringLiteral("empty body"));
    return false;
  }
  // The body is cut at its first NUL byte.
  const std::vector<char>& bytes = body->m_data.vecData;
  // strnlen is bounded by the vector's size, so a body without NUL keeps all its bytes.
  const QByteArray text(bytes.data(), int(strnlen(bytes.data(), bytes.size())));
  return onFinanceTrendAnswer(text, QString::fromStdWString(echo->m_data.strUrl.Str()));
}

bool CElementStockPkFinanceTrend::onFinanceTrendAnswer(const QByteArray& body, const QString& url) {
  if (url != m_lastUrl) {
    logIgnored(QStringLiteral("an earlier request's answer: %1").arg(url));
    return false;
  }
  return parseFinanceTrendData(body);
}

bool CElementStockPkFinanceTrend::parseFinanceTrendData(const QByteArray& body) {
  FinanceTrendAnswer answer;
  QString reason;
  if (!parseFinanceTrendAnswer(body, answer, &reason)) {
    logIgnored(reason);
    return false;
  }
  // insert replaces a stock's rows whole; stocks absent from the answer keep what they had.
  for (auto it = answer.constBegin(); it != answer.constEnd(); ++it) m_trendData.insert(it.key(), it.value());
  recalcValueRange();
  update();
  return true;
}

double CElementStockPkFinanceTrend::seriesValue(const FinanceTrendRow& row) const {
  return financeTrendSeriesValue(row, m_seriesType);
}

void CElementStockPkFinanceTrend::resetRange() {
  m_dates.clear();
  // Min above max leaves an inverted range until recalcValueRange sets a real one.
  m_minValue = DBL_MAX;
  m_maxValue = -DBL_MAX;
  // The hover index refers to positions in the date set, which is being cleared.
  m_hoverIndex = -1;
  m_pUi->widgetTip->hide();
}

void CElementStockPkFinanceTrend::recalcValueRange() {
  resetRange();
  if (m_trendData.isEmpty() || m_secuCodes.isEmpty()) return;
  double min = DBL_MAX;
  double max = -DBL_MAX;
  for (auto stock = m_trendData.constBegin(); stock != m_trendData.constEnd(); ++stock) {
    // Data of stocks no longer listed takes no part in dates or range.
    if (!m_secuCodes.contains(stock.key())) continue;
    for (const FinanceTrendRow& row : stock.value()) {
      const double v = seriesValue(row);
      // A non-finite value adds neither a date nor a bound, so a date is in m_dates only if some
      // listed stock has a finite value there.
      if (!std::isfinite(v)) continue;
      m_dates.insert(row.tradeDate);
      min = std::min(min, v);
      max = std::max(max, v);
    }
  }
  if (m_dates.empty()) return;
  // The raw extremes go through financeTrendRange, and its result is what the axis labels and
  // every point are scaled against.
  const FinanceTrendRange range = financeTrendRange(min, max);
  m_minValue = range.min;
  m_maxValue = range.max;
}

void CElementStockPkFinanceTrend::onCycleIndexChanged(int index) {
  // Data is cleared before the index check, so an index outside 0 to 2 leaves an empty chart and
  // sends nothing.
  m_trendData.clear();
  resetRange();
  if (index < 0 || index > 2) return;
  // Box index 0, 1 or 2 becomes interval type 1, 2 or 3.
  m_intervalType = index + 1;
  requestFinanceTrendData();
  update();
}

void CElementStockPkFinanceTrend::onSeriesClicked(int series) {
  // Only the series changes; the data is kept and the range is recomputed for the new series.
  m_seriesType = series;
  recalcValueRange();
  update();
}

void CElementStockPkFinanceTrend::resizeEvent(QResizeEvent* event) {
  if (!event) return;
  CKWWidget::resizeEvent(event);
  updateChartRects();
}

void CElementStockPkFinanceTrend::updateChartRects() {
  const QRect g = m_pUi->widgetPaint->geometry();
  // With widgetPaint at (0,0) and 400 by 300: the y axis runs (0,10)-(50,269), the x-axis strip
  // (50,269)-(389,289), and the plot (50,10)-(389,269) lies between them.
  m_yAxisRect = QRect(QPoint(g.left(), g.top() + 10), QPoint(g.left() + 50, g.bottom() - 30));
  m_xAxisRect = QRect(QPoint(m_yAxisRect.right(), g.bottom() - 30), QPoint(g.right() - 10, g.bottom() - 10));
  m_plotRect = QRect(QPoint(m_yAxisRect.right(), m_yAxisRect.top()), QPoint(m_xAxisRect.right(), m_xAxisRect.top()));
}

void CElementStockPkFinanceTrend::showEvent(QShowEvent*) {}

void CElementStockPkFinanceTrend::hideEvent(QHideEvent*) {
  // Clearing both lists means a shown element draws nothing until the next stock-list signal.
  m_trendData.clear();
  m_secuCodes.clear();
  resetRange();
}

QPoint CElementStockPkFinanceTrend::seriesPoint(int stock, int g) const {
  // Any index outside the stocks or dates, or a missing range, gives a null point.
  if (stock < 0 || stock >= m_secuCodes.size() || g < 0 || g >= int(m_dates.size()) || !hasRange()) return QPoint();
  const auto rows = m_trendData.constFind(m_secuCodes[stock]);
  if (rows == m_trendData.constEnd()) return QPoint();
  // The g-th date in the set's order is the g-th x position.
  const auto row = rows->constFind(*std::next(m_dates.begin(), g));
  if (row == rows->constEnd() || std::isnan(seriesValue(*row))) return QPoint();
  return QPoint(financeTrendX(g, int(m_dates.size()), m_plotRect),
                financeTrendY(seriesValue(*row), m_minValue, m_maxValue, m_plotRect));
}

QString CElementStockPkFinanceTrend::emptyText() const {
  // No stocks comes first; with stocks, the text depends only on whether the data-centre base was
  // missing, and empty text means the chart is drawn.
  if (m_secuCodes.isEmpty()) return QStringLiteral("暂无股票");
  return m_noDataCentre ? QStringLiteral("暂无数据") : QString();
}

void CElementStockPkFinanceTrend::paintEvent(QPaintEvent*) {
  if (rect().isEmpty()) return;
  QPainter painter(this);
  painter.fillRect(rect(), m_bkColor);
  if (!emptyText().isEmpty()) {
    painter.setPen(m_textColor);
    painter.setFont(m_emptyFont);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter, emptyText());
    return;
  }
  if (!m_xAxisRect.isEmpty()) {
    painter.setPen(m_lineColor);
    painter.drawLine(m_xAxisRect.topLeft(), m_xAxisRect.topRight());
    if (!m_dates.empty()) {
      painter.setPen(m_textColor);
      painter.setFont(m_axisFont);
      // A single date is centred; otherwise the first and last dates sit at the two ends.
      if (m_dates.size() == 1) {
        painter.drawText(m_xAxisRect, Qt::AlignHCenter | Qt::AlignBottom, formatTradeDate(*m_dates.begin()));
      } else {
        painter.drawText(m_xAxisRect, Qt::AlignLeft | Qt::AlignBottom, formatTradeDate(*m_dates.begin()));
        painter.drawText(m_xAxisRect, Qt::AlignRight | Qt::AlignBottom, formatTradeDate(*m_dates.rbegin()));
      }
    }
  }
  if (!m_yAxisRect.isEmpty()) {
    painter.setPen(m_lineColor);
    painter.drawLine(m_yAxisRect.topRight(), m_yAxisRect.bottomRight());
    if (hasRange()) {
      painter.setFont(m_axisFont);
      painter.setPen(m_textColor);
      // Six labels at fifths of the axis height, each in a 20-pixel box centred on its tick,
      // ending 10 pixels left of the axis line; a height of 250 puts ticks 50 apart. labels.value
      // gives an empty string for a missing label.
      const int h = m_yAxisRect.height() / 5;
      const QStringList labels = financeTrendLabels(m_minValue, m_maxValue);
      for (int k = 0; k <= 5; ++k) {
        QRect box = m_yAxisRect;
        box.setRight(box.right() - 10);
        box.setTop(m_yAxisRect.bottom() - k * h - 10);
        box.setBottom(m_yAxisRect.bottom() - k * h + 10);
        painter.drawText(box, Qt::AlignRight | Qt::AlignHCenter, labels.value(k));
      }
    }
  }
  if (m_plotRect.isEmpty() || m_dates.empty() || !hasRange()) return;
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < m_secuCodes.size(); ++i) {
    const auto rows = m_trendData.constFind(m_secuCodes[i]);
    // Colours go by list position; a stock without rows or without a colour is left out.
    if (rows == m_trendData.constEnd() || rows->isEmpty() || i >= m_stockColors.size()) continue;
    painter.setPen(QPen(m_stockColors[i], 1));
    drawSeries(painter, *rows);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (m_hoverIndex >= 0) {
    painter.setPen(m_lineColor);
    const int x = financeTrendX(m_hoverIndex, int(m_dates.size()), m_plotRect);
    painter.drawLine(x, m_plotRect.bottom(), x, m_plotRect.top());
  }
}

void CElementStockPkFinanceTrend::drawSeries(QPainter& painter, const QMap<int, FinanceTrendRow>& rows) {
  // Each unbroken piece of the line goes out as one polyline; a date without a value breaks it.
  const int n = int(m_dates.size());
  // g is the date's position, so points line up with financeTrendX across every stock.
  int g = 0;
  int points = 0;
  bool lastGavePoint = false;
  QPolygon piece;
  for (int date : m_dates) {
    const auto row = rows.constFind(date);
    // A date the stock has no row for counts as no value.
    const double v = row == rows.constEnd() ? NAN : seriesValue(*row);
    lastGavePoint = !std::isnan(v);
    if (lastGavePoint) {
      piece << QPoint(financeTrendX(g, n, m_plotRect), financeTrendY(v, m_minValue, m_maxValue, m_plotRect));
      ++points;
    } else {
      // A piece of one point has no line to draw and is dropped.
      if (piece.size() > 1) painter.drawPolyline(piece);
      piece.clear();
    }
    ++g;
  }
  if (piece.size() > 1) painter.drawPolyline(piece);
  // The dot is drawn only when the whole series has one point and it falls on the last date, the
  // one case where piece still holds it.
  if (points == 1 && lastGavePoint) {
    painter.save();
    painter.setBrush(painter.pen().color());
    painter.drawEllipse(QPointF(piece.last()), 1, 1);
    painter.restore();
  }
}

void CElementStockPkFinanceTrend::mouseMoveEvent(QMouseEvent* event) {
  if (m_plotRect.contains(event->pos())) {
    // Hover tracks the date position under the cursor only inside the plot.
    m_hoverIndex = financeTrendIndexAt(event->pos().x(), int(m_dates.size()), m_plotRect);
    showHoverTip(m_hoverIndex, event->pos());
  } else {
    m_hoverIndex = -1;
    m_pUi->widgetTip->hide();
  }
  update();
  CKWWidget::mouseMoveEvent(event);
}

void CElementStockPkFinanceTrend::leaveEvent(QEvent*) {
  m_hoverIndex = -1;
  m_pUi->widgetTip->hide();
  update();
}

void CElementStockPkFinanceTrend::showHoverTip(int index, const QPoint& mouse) {
  if (m_secuCodes.isEmpty()) return;
  // 20 pixels per stock plus 20 for the date line: three stocks give 80.
  const int tipHeight = 20 * m_secuCodes.size() + 20;
  m_pUi->widgetTip->setFixedHeight(tipHeight);
  const int w = m_pUi->widgetTip->width();
  // The tip goes left of the cursor in the plot's right half and above it in the lower half, then
  // is clamped to the element's height.
  const int x = m_plotRect.center().x() < mouse.x() ? mouse.x() - (w + 15) : mouse.x() + 15;
  int y = m_plotRect.center().y() < mouse.y() ? mouse.y() - (tipHeight + 10) : mouse.y() + 10;
  if (y < 0) y = 0;
  if (y + tipHeight > height()) y = height() - tipHeight;

  const int n = int(m_dates.size());
  // Nothing is filled unless the index is a date and all three label lists hold five entries.
  if (index < 0 || index >= n || m_secuCodes.size() > kMaxStocks || m_pUi->tipRows.size() != kMaxStocks ||
      m_pUi->tipNames.size() != kMaxStocks || m_pUi->tipValues.size() != kMaxStocks)
    return;
  const int date = *std::next(m_dates.begin(), index);
  m_pUi->tipLabelTotal->setText(formatTradeDate(date));
  for (int i = 0; i < kMaxStocks; ++i) {
    if (!m_pUi->tipRows[i] || !m_pUi->tipNames[i] || !m_pUi->tipValues[i]) continue;
    if (i >= m_secuCodes.size()) {
      m_pUi->tipRows[i]->hide();
      continue;
    }
    m_pUi->tipRows[i]->show();
    m_pUi->tipNames[i]->setText(stockNameOf(m_secuCodes[i]));
    QString text = QStringLiteral("--");
    QString style = m_textStyle;
    const auto rows = m_trendData.constFind(m_secuCodes[i]);
    const bool hasRow = rows != m_trendData.constEnd() && rows->contains(date);
    // A missing row counts as no value, so both cases show "--" in the plain text colour.
    const double value = hasRow ? seriesValue(rows->value(date)) : NAN;
    // A row without a value for this series shows like a missing row.
    if (hasRow && !std::isnan(value)) {
      text = QString::number(value, 'f', 2);
      if (m_seriesType == ClosePrice) text += QStringLiteral("元");
      if (m_seriesType == RegionChange) {
        text += QStringLiteral("%");
        // Values within 1e-6 of zero keep the plain colour; others take the positive or negative
        // style.
        if (std::fabs(value) > 1e-6) style = value > 0 ? m_positiveStyle : m_negativeStyle;
      }
    }
    m_pUi->tipValues[i]->setText(text);
    m_pUi->tipValues[i]->setStyleSheet(style);
  }
  m_pUi->widgetTip->move(x, y);
  m_pUi->widgetTip->show();
  m_pUi->widgetTip->raise();
}

QString CElementStockPkFinanceTrend::stockNameOf(const QString& secuCode) const {
  // Splits "600000.SH" at the dot; any suffix but "SH" is looked up as market 0.
  const QStringList parts = secuCode.split(QLatin1Char('.'));
  if (parts.size() < 2) return QStringLiteral("--");
  const unsigned char market = parts[1] == QLatin1String("SH") ? 1 : 0;
  CComPtr<CDataMgr> centre = pkDataCentre();
  if (!centre) return QStringLiteral("--");
  const STK_PER* record = centre->GetOneStkInfo(parts[0].toLatin1().constData(), market);
  if (!record) return QStringLiteral("--");
  // The name field is bounded: GetStkName reads within it.
  return QString::fromStdWString(GetStkName(record).Str());
}

bool CElementStockPkFinanceTrend::recvBroadcast(int type, BROADCAST_DATA data) {
  if (type == kSkinChanged) {
    setQss();
    loadPaletteColors();
    // Only a visible element repaints now; a hidden one uses the new colours when it next paints.
    if (isVisible()) update();
  }
  // Handing on to the base class lets it see every type, the skin change included.
  return IBroadcastClass::recvBroadcast(type, data);
}
