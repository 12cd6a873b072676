// The small floating panel a minimised frame shows instead of a task bar button, at the bottom
// left of the primary screen's work area: restore, maximise and close its frame. It never
// takes the activation from the window the user works in. A panel of palette 1 closes when
// the host announces (broadcast 145 or 146) that the second palette's windows go.
#pragma once

#include <QPointer>

#include "qdlgforge/dialogbase/CDialogBaseUi.h"
#include "qdlgforge/dialogbase/CQDialogBase.h"

class CDialogBase;

class QDLGFORGE_EXPORT CDialogBaseMinimizedPanel : public CQDialogBase {
  Q_OBJECT

 public:
  CDialogBaseMinimizedPanel(CDialogBase* owner, QWidget* parent = nullptr, bool paletteIndex = false);

  QString qssFile() override;
  bool recvBroadcast(int type, BROADCAST_DATA data) override;

 public slots:
  void onClickRestoreBtn();
  void onClickMaxBtn();
  void onClickCloseBtn();

 protected:
  void showEvent(QShowEvent* event) override;

  CDialogBaseMinimizedPanelUi ui;
  // The frame may go first (a panel parented elsewhere outlives it).
  QPointer<CDialogBase> m_owner;
  bool m_paletteIndex = false;
};
