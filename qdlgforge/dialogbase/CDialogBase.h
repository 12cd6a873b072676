// The frameless frame of the comparison's dialogs. It draws its own title bar (icon, elided
// title, minimise, maximise or restore, close) above a content widget where the derived dialog
// builds its interface, and does what a system frame would do:
// - answers the hit test (WM_NCHITTEST): resize bands along the edges when resizable, the
//   caption on the title bar's free space, its icon and its title;
// - moves and resizes the window from a left press there (DialogFrameMouse: the window system
//   moves it where it can, else the frame follows the mouse);
// - maximises to the monitor's work area (the task bar stays visible) on the maximise button
//   or a double click, and restores the geometry it had before;
// - minimises into a small floating panel at the bottom left of the screen;
// - restyles on a skin change of its palette instance (broadcast 135 or 136).
//
// Everything it does to the native window (style bits, show state, place, monitor) goes
// through the window layer by the dialog's handle, which the layer refuses once it no longer
// names this dialog.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>

#include "qdlgforge/dialogbase/CDialogBaseUi.h"
#include "qdlgforge/dialogbase/CQDialogBase.h"

class CDialogBaseMinimizedPanel;
class CDialogFrameMouse;

class QDLGFORGE_EXPORT CDialogBase : public CQDialogBase {
  Q_OBJECT

 public:
  // Title buttons (setTitleButtons).
  enum { TITLE_BUTTON_CLOSE = 1, TITLE_BUTTON_MAX = 2, TITLE_BUTTON_MIN = 4 };
  // Attributes (setDialogAttribute).
  enum { DIALOG_ATTRIBUTE_RESIZABLE = 1, DIALOG_ATTRIBUTE_TITLE_BAR_HIDDEN = 3 };

  explicit CDialogBase(QWidget* parent = nullptr, bool paletteIndex = false);
  ~CDialogBase() override;

  // "ContentWidget": the derived dialog builds its interface there.
  QWidget* contentWidget() const;
  // An empty text changes nothing; otherwise it becomes the title, elided to the title bar.
  void setTitle(const QString& title);
  // Shows the buttons the flags name: 1 close, 2 maximise, 4 minimise.
  void setTitleButtons(short buttons);
  // 1: setResizable; 3: setTitleBarHidden; other attributes do nothing.
  void setDialogAttribute(int attribute, bool on);
  void setResizable(bool on);
  void setTitleBarHidden(bool hidden);

  // The hit code of a point in the dialog's coordinates: a resize code in the edge bands of a
  // resizable, not maximised frame; HTCAPTION on the caption (the title bar where no other
  // child is, its icon and its title); HTNOWHERE elsewhere (the buttons, the extension
  // widgets, the content), where the point belongs to the widgets.
  int hitTest(const QPoint& point) const;
  // A double click on the non-client part `hit`: on the caption it toggles the maximised
  // state only when the maximise button is offered; on an edge it always does. True when
  // the click was the frame's (it always is).
  bool nonClientDoubleClick(int hit);

  bool recvBroadcast(int type, BROADCAST_DATA data) override;

 public slots:
  void onClickMinBtn();
  void onClickMaxBtn();
  void onClickCloseBtn();
  void onTitleBarDestroyed();

 protected:
  bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

  // Elides the text at the right to the room the title bar leaves beside its other visible
  // children; shows it as the title text and the window title.
  void updateTitleText(const QString& text);

  CDialogBaseUi ui;
  int m_borderWidth = 4;
  QWidget* m_captionWidget = nullptr;
  QList<QWidget*> m_captionChildren;
  short m_titleButtons = TITLE_BUTTON_CLOSE;
  QPointer<CDialogBaseMinimizedPanel> m_minimizedPanel;
  QRect m_normalGeometry;
  bool m_captionDragEnabled = true;
  bool m_resizable = false;
  bool m_paletteIndex = false;

 private:
  void showCaptionWidget();
  void addCaptionChild(QWidget* child);
  void repolishMaxButton(const char* type);

  CDialogFrameMouse* m_mouse = nullptr;
  // The title bar while it lives (ui keeps plain pointers; a derived dialog may delete it).
  QPointer<QWidget> m_titleBar;
};
