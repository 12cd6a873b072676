// The base of every Qt dialog of the client: a QDialog on the broadcast bus, with a palette
// instance for its stylesheet, parameter hooks through which hosts pass data in and out,
// placement over its parent's window when shown, resizing by dragging the window edges (for
// frameless subclasses, which have no system frame to drag), and a modal exec that keeps the
// surrounding MFC workspace from taking input while it runs.
//
// Edge resizing, once on, watches the mouse events of the whole application: hovering near an
// edge shows the sizing cursor, a press on the dialog itself near an edge starts a drag, and
// every geometry of a drag is computed from the geometry at the press. A maximised dialog
// shows no sizing cursors and ignores presses.
#pragma once

#include <QDialog>
#include <QRect>
#include <QVariant>

#include "ElementTypes.h"
#include "qshellkit/IBroadcastClass.h"
#include "qshellkit/KWPaletteTypes.h"
#include "qshellkit/QShellKitGlobal.h"

class QMouseEvent;

class QSHELLKIT_EXPORT QKWDialog : public QDialog, public IBroadcastClass {
  Q_OBJECT

 public:
  explicit QKWDialog(QWidget* parent = nullptr);
  ~QKWDialog() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  // The modal run: the MFC workspace around the dialog takes no input meanwhile, and gets it
  // back on every way out, an exception included. QDialog::exec's result.
  int exec() override;

  virtual bool setParam(const QVariant& param);
  // The host's parameter record (the dialog factory passes it here).
  virtual bool setDlgParam(const void* param);
  virtual QVariant dlgReturnParam();
  // The stylesheet file; "" for none.
  virtual QString qssFile();

  // On, the dialog watches the application's mouse events; off, the watch does nothing.
  void setResizeEnable(bool enable);
  // Stores the palette instance; restyles when needChangeSkin.
  void setKWPalette(KWAPP_PALETTE palette);
  // The stylesheet of qssFile from the palette instance; an empty one leaves the current.
  void setQss();
  void doSystemMove(const QPoint& point);
  void raiseActivateShow();
  void setWndType(kwWorkspaceDefine type) { m_wndType = type; }
  kwWorkspaceDefine getWndType() const { return m_wndType; }

  // Placement when shown: 1 centred over the parent's top-level window, 2 centred on the
  // available area of that window's screen, anything else not placed.
  int showPosition = 1;

 signals:
  // A result for whoever connected; false when no slot answered.
  bool returnParam(const QVariant& value);

 protected:
  virtual bool needChangeSkin();

  void showEvent(QShowEvent* event) override;

  bool m_resizeEnable = false;
  QRect m_pressGeometry;
  bool m_pressed = false;
  bool m_resizeTop = false;
  bool m_resizeLeft = false;
  bool m_resizeRight = false;
  bool m_resizeBottom = false;
  KWAPP_PALETTE m_palette = KWAPP_PALETTE_FIRST;
  kwWorkspaceDefine m_wndType = KW_WORKSPACE_NONE;

 private:
  void hover(const QPoint& global);
  void press(const QPoint& global);
  void drag(const QPoint& global);
  void release();
};
