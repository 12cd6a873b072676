#include "qdlgforge/dialogbase/CDialogBaseMinimizedPanel.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "qdlgforge/dialogbase/CDialogBase.h"

namespace {

constexpr int kSkinChanged = 135;
constexpr int kSecondSkinChanged = 136;
// The host closes the second palette's windows.
constexpr int kSecondPaletteCloseA = 145;
constexpr int kSecondPaletteCloseB = 146;

}  // namespace

CDialogBaseMinimizedPanel::CDialogBaseMinimizedPanel(CDialogBase* owner, QWidget* parent, bool paletteIndex)
    : CQDialogBase(parent), m_owner(owner), m_paletteIndex(paletteIndex) {
  ui.setupUi(this);
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  ui.dlgMaxBtn->setProperty("type", "max");
  connect(ui.dlgRestoreBtn, &QPushButton::clicked, this, &CDialogBaseMinimizedPanel::onClickRestoreBtn,
          Qt::UniqueConnection);
  connect(ui.dlgMaxBtn, &QPushButton::clicked, this, &CDialogBaseMinimizedPanel::onClickMaxBtn, Qt::UniqueConnection);
  connect(ui.dlgCloseBtn, &QPushButton::clicked, this, &CDialogBaseMinimizedPanel::onClickCloseBtn,
          Qt::UniqueConnection);
  setKWPalette(m_paletteIndex ? KWAPP_PALETTE_SECOND : KWAPP_PALETTE_FIRST);
  setQss();
  if (m_paletteIndex) addRegisterBroadTypes({kSecondSkinChanged, kSecondPaletteCloseA, kSecondPaletteCloseB});
  else addRegisterBroadType(kSkinChanged);
}

QString CDialogBaseMinimizedPanel::qssFile() { return "dialogBaseMinimizedPanel.qss"; }

// At the bottom left of the primary screen's work area, 6 pixels in from its left edge. The
// base's placement over the parent does not apply.
void CDialogBaseMinimizedPanel::showEvent(QShowEvent*) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  move(area.left() + 6, area.y() + area.height() - height());
}

void CDialogBaseMinimizedPanel::onClickRestoreBtn() {
  hide();
  if (m_owner) m_owner->show();
}

// Qt's maximise: the frame's own work-area path and its saved geometry are not used.
void CDialogBaseMinimizedPanel::onClickMaxBtn() {
  hide();
  if (m_owner) m_owner->showMaximized();
}

void CDialogBaseMinimizedPanel::onClickCloseBtn() {
  close();
  if (m_owner) m_owner->close();
}

bool CDialogBaseMinimizedPanel::recvBroadcast(int type, BROADCAST_DATA) {
  if (type == kSkinChanged || type == kSecondSkinChanged) {
    setQss();
    if (isVisible()) update();
  } else if (type == kSecondPaletteCloseA || type == kSecondPaletteCloseB) {
    close();
  }
  return true;
}
