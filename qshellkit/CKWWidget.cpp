/*
 * Builds and styles the element base: doInitObject copies the description, feeds its parameter
 * texts into the key/value map through resetParam, names the object, applies the palette sheet,
 * and only then hands over to the element's initObject. setQss resolves a sheet from the shared
 * palette of getPaletteType by the name qssFile gives, and records the applied text in
 * m_curStyleSheet. The skin flag m_bChangeSkinNotSetQss is raised by delegateBroadcast and cleared
 * by showEvent or setAppearState(true) once they have called setQss. Most virtuals here are empty
 * defaults for the elements.
 */
#include "qshellkit/CKWWidget.h"

#include <QPainter>
#include <QStyleOption>
#include <QTimer>

#include "qshellkit/BroadcastTypes.h"
#include "qshellkit/CKWPaletteLoad.h"

CKWWidget::CKWWidget(QWidget* parent) : QWidget(parent) {
  // Input-method text and compressed key events reach the widget; WheelFocus takes focus by tab,
  // click or wheel.
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression);
  setFocusPolicy(Qt::WheelFocus);
}

// The members go first, then the bus and the registry forget the widget (the bases in
// reverse order), then the QWidget part with its children.
CKWWidget::~CKWWidget() = default;

// With this default, doInitObject returns false for an element that does not override initObject.
bool CKWWidget::initObject(WIDGET_ATTRI) { return false; }
bool CKWWidget::recvEvent(_ELEMENT_EVENT_INFO*) { return true; }

// "a=1; b = 2;;c" sets a to 1 and b to 2; "c=" would set c to "".
void CKWWidget::resetParam(const QString& a, const QString& b) {
  m_attri.text2 = a;
  m_attri.text3 = b;
  // Empty parts from ";;" or a trailing ";" hold no '=' and are skipped.
  for (const QString& part : b.split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
    const QStringList pieces = part.split(QLatin1Char('='));
    // Only a part with exactly one '=' counts: "x=y=z" splits into three pieces and sets nothing.
    if (pieces.size() == 2) setValue(pieces[0].trimmed(), pieces[1].trimmed());
  }
}

QString CKWWidget::getStyleName() {
  if (!m_styleName.isEmpty()) return m_styleName;
  // Parents that are not CKWWidget are passed over, and the climb goes on above them.
  for (QObject* up = parent(); up; up = up->parent()) {
    if (auto* outer = dynamic_cast<CKWWidget*>(up)) {
      const QString name = outer->getStyleName();
      if (!name.isEmpty()) return name;
    }
  }
  return QString();
}

void CKWWidget::setTabRightWidget(QWidget*) {}
void CKWWidget::rebuildLayerElementInTab() {}
// A repeated key replaces the earlier value.
void CKWWidget::setValue(const QString& key, const QString& value) { m_values[key] = value; }
// QMap::value returns a default-constructed QString for a missing key.
QString CKWWidget::getValue(const QString& key) { return m_values.value(key); }
void CKWWidget::setInUserStyle(bool inUserStyle) { m_bInUserStyle = inUserStyle; }
void CKWWidget::doSomethingByStr(const QString&, const QVariant&) {}
void CKWWidget::getSomething(QString, QVariant&) {}
void CKWWidget::changeWndType(kwWorkspaceDefine, QWidget*) {}
void CKWWidget::changeWndTypeAfterChageStyle(kwWorkspaceDefine) {}
void CKWWidget::deleteFromUserStyle() {}
void CKWWidget::deleteWhenEditStyle() { deleteFromUserStyle(); }
KWAPP_PALETTE CKWWidget::getPaletteType() { return KWAPP_PALETTE_FIRST; }
void CKWWidget::changeAppearState(bool) {}
QString CKWWidget::qssFile() { return QString(); }
void CKWWidget::setChildSheet() {}

bool CKWWidget::doInitObject(const WIDGET_ATTRI& attri) {
  // Parameters and the object name are set before setQss and initObject run, so overrides of
  // qssFile and initObject can read them.
  m_attri = attri;
  resetParam(attri.text2, attri.text3);
  setObjectName(attri.name);
  setQss();
  return initObject(attri);
}

// With tabId 3 the result is KW_WORKSPACE_TAB whatever wndType holds; with tabId 0 it is wndType.
kwWorkspaceDefine CKWWidget::getWndType() const { return m_attri.tabId != 0 ? KW_WORKSPACE_TAB : m_attri.wndType; }

KWWIDGET_UNIQ CKWWidget::getUniqInfo() const { return KWWIDGET_UNIQ{m_attri.name, m_attri.tabId}; }

void CKWWidget::setQss() {
  const QString name = qssFile();
  if (name.isEmpty()) return;
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(getPaletteType());
  // Without a palette instance nothing is applied, and m_curStyleSheet keeps its old text.
  if (!palette) return;
  const QString sheet = palette->getStyleSheet(name);
  // An unchanged sheet is not applied again: that would restyle every child for nothing.
  if (sheet.isEmpty() || sheet == m_curStyleSheet) return;
  QWidget::setStyleSheet(sheet);
  setChildSheet();
  // Only this path records the sheet; the public setStyleSheet does not, so it never affects the
  // unchanged-sheet check.
  m_curStyleSheet = sheet;
}

void CKWWidget::setStyleSheet(const QString& styleSheet) {
  QWidget::setStyleSheet(styleSheet);
  setChildSheet();
}

void CKWWidget::setStyleName(const QString& name, unsigned short id) {
  m_styleName = name;
  m_styleId = id;
}

void CKWWidget::setAppearState(bool state) {
  // Setting the current state again returns here: no hook call and no signal.
  if (state == m_bAppearState) return;
  m_bAppearState = state;
  // A change to false leaves the pending flag raised for the next show or appear.
  if (state && m_bChangeSkinNotSetQss) {
    setQss();
    m_bChangeSkinNotSetQss = false;
  }
  changeAppearState(state);
  emit appearStateChanged(state);
}

void CKWWidget::doSetInUserStyle(bool inUserStyle) {
  m_bInUserStyle = inUserStyle;
  setInUserStyle(inUserStyle);
}

void CKWWidget::cacheEvent(const QMap<QString, QVariant>& events) {
  // Merging only adds or replaces; keys cached earlier and missing from `events` stay.
  for (auto it = events.constBegin(); it != events.constEnd(); ++it) m_cacheEvents.insert(it.key(), it.value());
}

// Either palette instance's skin change marks the stylesheet pending; the widget's own
// instance is not compared with the type.
bool CKWWidget::delegateBroadcast(int type, BROADCAST_DATA data) {
  // recvBroadcast's result is ignored; the bus always gets true.
  if (type == BROADCAST_SKIN_CHANGED || type == BROADCAST_SKIN2_CHANGED) m_bChangeSkinNotSetQss = true;
  recvBroadcast(type, data);
  return true;
}

void CKWWidget::setQssTimerCome() { setQss(); }

void CKWWidget::setRunDebugQss(bool on) {
  if (on == m_bRunDebugQss) return;
  m_bRunDebugQss = on;
  if (on) {
    // The timer is made once with this widget as parent, so it is deleted with the widget;
    // switching off only stops it.
    if (!m_pDebugQssTimer) {
      m_pDebugQssTimer = new QTimer(this);
      connect(m_pDebugQssTimer, &QTimer::timeout, this, &CKWWidget::setQssTimerCome);
    }
    if (!m_pDebugQssTimer->isActive()) m_pDebugQssTimer->start(10000);
  } else if (m_pDebugQssTimer && m_pDebugQssTimer->isActive()) {
    m_pDebugQssTimer->stop();
  }
}

void CKWWidget::paintEvent(QPaintEvent* event) {
  {
    // The scope ends the painter before the base paintEvent runs.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  }
  QWidget::paintEvent(event);
}

void CKWWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The base handler runs first; then a sheet left pending by a skin change is applied and the
  // flag cleared.
  if (m_bChangeSkinNotSetQss) {
    setQss();
    m_bChangeSkinNotSetQss = false;
  }
}

void CKWWidget::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }
