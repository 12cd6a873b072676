/*
 * Gives a frameless dialog its own title bar and frame by answering the native window's messages:
 * WM_NCHITTEST goes through hitTest, which reports resizing edges and caption areas, and a
 * non-client double click goes through nonClientDoubleClick to the maximise toggle. Maximising
 * fills the monitor's work area and remembers the geometry to return to. Minimising hides the
 * dialog behind a panel. The title is elided to the room left in the bar, and skin broadcasts
 * restyle the dialog from its palette.
 */
#include "qdlgforge/dialogbase/CDialogBase.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QWindow>

#include <algorithm>

#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qdlgforge/dialogbase/CDialogBaseMinimizedPanel.h"
#include "qdlgforge/dialogbase/DialogFrameMouse.h"
#include "qdlgforge/dialogbase/DialogHitTest.h"
#include "qshellkit/CKWPaletteLoad.h"

namespace {

constexpr int kSkinChanged = 135;        // palette instance 0
constexpr int kSecondSkinChanged = 136;  // palette instance 1

KWAPP_PALETTE PaletteOf(bool index) { return index ? KWAPP_PALETTE_SECOND : KWAPP_PALETTE_FIRST; }

}  // namespace

CDialogBase::CDialogBase(QWidget* parent, bool paletteIndex)
    : CQDialogBase(parent), m_paletteIndex(paletteIndex), m_mouse(new CDialogFrameMouse(this)) {
  ui.setupUi(this);
  m_titleBar = ui.dlgTitleWidget;
  // Frameless, so the caption and border behaviour come from this class's hit test and title
  // widget instead.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMaximizeButtonHint);
  setAttribute(Qt::WA_DontCreateNativeAncestors);

  connect(ui.dlgMinBtn, &QPushButton::clicked, this, &CDialogBase::onClickMinBtn, Qt::UniqueConnection);
  connect(ui.dlgMaxBtn, &QPushButton::clicked, this, &CDialogBase::onClickMaxBtn, Qt::UniqueConnection);
  connect(ui.dlgCloseBtn, &QPushButton::clicked, this, &CDialogBase::onClickCloseBtn, Qt::UniqueConnection);
  for (QPushButton* button : {ui.dlgMinBtn, ui.dlgMaxBtn, ui.dlgCloseBtn})
    button->setProperty("needClearHoverStatus", "true");

  // Starts fixed in size: this clears the caption bits on the native window, which asking for the
  // handle creates here.
  setResizable(false);
  showCaptionWidget();
  // The icon and the text count as caption, so pressing on them drags the dialog; the buttons do
  // not, and keep their clicks.
  addCaptionChild(ui.dlgTitleIcon);
  addCaptionChild(ui.dlgTitleText);
  ui.dlgTitleWidget->installEventFilter(this);
  setTitleButtons(m_titleButtons);
  repolishMaxButton("max");

  addRegisterBroadType(m_paletteIndex ? kSecondSkinChanged : kSkinChanged);
  // Dialogs on palette 0 apply their stylesheet in their own constructors.
  if (CKWPaletteLoad::instanceExists(PaletteOf(m_paletteIndex))) {
    setKWPalette(PaletteOf(m_paletteIndex));
    if (m_paletteIndex) setQss();
  }
}

CDialogBase::~CDialogBase() = default;

QWidget* CDialogBase::contentWidget() const { return ui.ContentWidget; }

void CDialogBase::setTitle(const QString& title) {
  if (title.isEmpty()) return;
  // The full text is kept in the property so later resizes elide from it, not from an already
  // shortened label.
  ui.dlgTitleText->setProperty("Title", title);
  updateTitleText(title);
}

// Each bit shows one button; TITLE_BUTTON_CLOSE alone, for example, hides minimise and maximise,
// and without TITLE_BUTTON_MAX a caption double click does nothing.
void CDialogBase::setTitleButtons(short buttons) {
  m_titleButtons = buttons;
  ui.dlgCloseBtn->setVisible(buttons & TITLE_BUTTON_CLOSE);
  ui.dlgMaxBtn->setVisible(buttons & TITLE_BUTTON_MAX);
  ui.dlgMinBtn->setVisible(buttons & TITLE_BUTTON_MIN);
}

void CDialogBase::setDialogAttribute(int attribute, bool on) {
  if (attribute == DIALOG_ATTRIBUTE_RESIZABLE) setResizable(on);
  else if (attribute == DIALOG_ATTRIBUTE_TITLE_BAR_HIDDEN) setTitleBarHidden(on);
}

// The style bits are the native window's: the layer keeps them for the dialog's handle.
void CDialogBase::setResizable(bool on) {
  // The visibility is read first and set again at the end, so the style change leaves a shown
  // dialog shown and a hidden one hidden.
  const bool visible = isVisible();
  m_resizable = on;
  HWND hwnd = win32::WindowHandleOf(this);
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  if (on) {
    style |= WS_MAXIMIZEBOX;
    // Windows 7 draws a system menu's frame around a borderless window that has one.
    if (QSysInfo::productType() == "windows" && QSysInfo::productVersion().startsWith("7")) style &= ~WS_SYSMENU;
  } else {
    // Turning resizing off clears both caption bits; turning it on adds the maximise box and does
    // not set them back.
    style &= ~WS_CAPTION;
  }
  SetWindowLongW(hwnd, GWL_STYLE, style);
  const MARGINS margins{1, 1, 1, 1};
  DwmExtendFrameIntoClientArea(hwnd, &margins);
  setVisible(visible);
}

void CDialogBase::setTitleBarHidden(bool hidden) {
  if (hidden) {
    m_captionWidget = nullptr;
    if (m_titleBar) m_titleBar->hide();
  } else {
    showCaptionWidget();
  }
}

void CDialogBase::showCaptionWidget() {
  if (!m_titleBar) return;
  m_captionWidget = m_titleBar;
  connect(m_captionWidget, &QObject::destroyed, this, &CDialogBase::onTitleBarDestroyed, Qt::UniqueConnection);
  m_captionWidget->show();
}

void CDialogBase::addCaptionChild(QWidget* child) {
  if (!m_captionChildren.contains(child)) m_captionChildren.append(child);
}

int CDialogBase::hitTest(const QPoint& point) const {
  // Edges are tested only on a resizable dialog that is not maximised, so a maximised dialog's
  // border gives no resize hit.
  if (m_resizable && !IsZoomed(win32::WindowHandleOf(const_cast<CDialogBase*>(this)))) {
    const int edge = DialogEdgeHit(point, size(), m_borderWidth);
    if (edge != HTNOWHERE) return edge;
  }
  // The title bar lies at the dialog's top left, so the point needs no mapping.
  if (m_captionWidget && m_captionDragEnabled && m_captionWidget->rect().contains(point)) {
    QWidget* child = m_captionWidget->childAt(point);
    // A press on a plain area or on a listed caption child drags; one on another child, such as a
    // title button, gives HTNOWHERE and reaches that child.
    if (!child || m_captionChildren.contains(child)) return HTCAPTION;
  }
  return HTNOWHERE;
}

bool CDialogBase::nonClientDoubleClick(int hit) {
  // Without the maximise button the caption does not maximise.
  if (hit == HTCAPTION && !(m_titleButtons & TITLE_BUTTON_MAX)) return true;
  // Any other non-client hit, an edge included, toggles maximise even without the button.
  onClickMaxBtn();
  return true;
}

bool CDialogBase::nativeEvent(const QByteArray& eventType, void* message, long* result) {
  if (eventType == "windows_generic_MSG" && message && result) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_NCHITTEST) {
      // The position comes from the cursor, mapped into the dialog, not from the message's lParam.
      const int hit = hitTest(mapFromGlobal(QCursor::pos()));
      if (hit != HTNOWHERE) {
        *result = hit;
        return true;
      }
    } else if (msg->message == WM_NCLBUTTONDBLCLK) {
      *result = 0;
      return nonClientDoubleClick(static_cast<int>(msg->wParam));
    }
  }
  return QWidget::nativeEvent(eventType, message, result);
}

void CDialogBase::onClickMaxBtn() {
  if (isMaximized()) {
    showNormal();
    // The geometry saved before maximising puts the dialog back where it was.
    if (!m_normalGeometry.isEmpty()) setGeometry(m_normalGeometry);
    return;
  }
  m_normalGeometry = geometry();
  // The work area, not the whole monitor: the task bar stays visible.
  HWND hwnd = win32::WindowHandleOf(this);
  // Without a native window or monitor information, Qt's own maximise is used.
  HMONITOR monitor = hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST) : nullptr;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) {
    showMaximized();
    return;
  }
  const RECT& work = info.rcWork;
  // ShowWindow marks the window maximised, then SetWindowPos sizes it to the work area: a work
  // area from (0, 0) to (1920, 1040) gives 1920 by 1040 at 0, 0.
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  SetWindowPos(hwnd, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void CDialogBase::onClickMinBtn() {
  hide();
  if (!m_minimizedPanel) {
    // The panel is made once and reused; it hangs off the dialog's parent, or off the dialog
    // itself when it has none.
    QWidget* panelParent = parentWidget() ? parentWidget() : this;
    m_minimizedPanel = new CDialogBaseMinimizedPanel(this, panelParent, m_paletteIndex);
    m_minimizedPanel->setModal(false);
  }
  m_minimizedPanel->show();
}

void CDialogBase::onClickCloseBtn() {
  if (m_minimizedPanel) m_minimizedPanel->close();
  close();
}

void CDialogBase::onTitleBarDestroyed() {
  if (sender() == m_captionWidget) m_captionWidget = nullptr;
}

void CDialogBase::repolishMaxButton(const char* type) {
  ui.dlgMaxBtn->setProperty("type", type);
  // Unpolishing and polishing again makes the style read the changed property, which it otherwise
  // keeps from the first polish.
  ui.dlgMaxBtn->style()->unpolish(ui.dlgMaxBtn);
  ui.dlgMaxBtn->style()->polish(ui.dlgMaxBtn);
}

void CDialogBase::changeEvent(QEvent* event) {
  CQDialogBase::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    repolishMaxButton(windowState() & Qt::WindowMaximized ? "restore" : "max");
  } else if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow() && m_minimizedPanel && m_minimizedPanel->isVisible()) m_minimizedPanel->hide();
  }
}

bool CDialogBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_titleBar && event->type() == QEvent::Resize) {
    const QVariant title = ui.dlgTitleText->property("Title");
    if (title.canConvert<QString>()) updateTitleText(title.toString());
  }
  // Not QKWDialog's filter: the frame resizes by its hit test, not by the base's edge watch.
  return QDialog::eventFilter(watched, event);
}

void CDialogBase::showEvent(QShowEvent* event) {
  CQDialogBase::showEvent(event);
  m_mouse->watch(windowHandle());
}

void CDialogBase::updateTitleText(const QString& text) {
  if (!m_titleBar) return;
  // The room is the bar's width less 20, less each other visible direct child's width plus 10: a
  // 400-wide bar with a 16-wide icon and three 30-wide buttons leaves 400 - 20 - 26 - 120 = 234.
  int room = m_titleBar->width() - 20;
  for (QWidget* child : m_titleBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != ui.dlgTitleText && child->isVisible()) room -= child->width() + 10;
  room = std::max(room, 0);  // a title bar not yet laid out leaves no room
  ui.dlgTitleText->setMaximumWidth(room);
  const QString elided = ui.dlgTitleText->fontMetrics().elidedText(text, Qt::ElideRight, room);
  if (elided != ui.dlgTitleText->text()) {
    ui.dlgTitleText->setText(elided);
    setWindowTitle(elided);
    // While the title bar is being shown its label is still hidden and asks for no new layout:
    // lay the row out again so the label takes the new text's width, not the old text's.
    ui.horizontalLayout->invalidate();
    ui.horizontalLayout->activate();
  }
}

bool CDialogBase::recvBroadcast(int type, BROADCAST_DATA) {
  // Other broadcasts are ignored; both skin types are handled alike, each restyling from this
  // dialog's own palette.
  if (type != kSkinChanged && type != kSecondSkinChanged) return true;
  if (!CKWPaletteLoad::instanceExists(PaletteOf(m_paletteIndex))) return true;
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(PaletteOf(m_paletteIndex));
  if (!palette) return true;
  if (m_titleBar)
    m_titleBar->setStyleSheet(QString("background-color:%1;").arg(palette->getCustomColorString("qDlg.titleBkColor")));
  setQss();
  if (isVisible()) update();
  return true;
}
