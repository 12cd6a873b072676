/*
 * Builds the frame's and the minimised panel's widget trees in code, as a generated form would:
 * each setupUi fills its struct's pointers and parents every widget, so the dialog owns and
 * deletes them all. Both trees have the same outer shape: a zero-margin column on the dialog holds
 * a styled border frame, and the frame's own zero-margin column holds a title row. The frame adds
 * a content widget below that row. The helpers below make the pieces both trees repeat.
 */
#include "qdlgforge/dialogbase/CDialogBaseUi.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// A column with no spacing and no margins, so its children fill the owner with no gap between them
// or at its edges.
QVBoxLayout* PlainColumn(QWidget* owner, const char* name) {
  auto* layout = new QVBoxLayout(owner);
  layout->setObjectName(name);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

QFrame* BorderFrame(QWidget* owner) {
  auto* frame = new QFrame(owner);
  frame->setObjectName("dlgBorderFrame");
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  return frame;
}

// Ten pixels between items and ten at the left and right ends, none above or below, so the
// fixed-height title bar's full height is the row.
QHBoxLayout* TitleRow(QWidget* titleBar) {
  auto* layout = new QHBoxLayout(titleBar);
  layout->setObjectName("horizontalLayout");
  layout->setSpacing(10);
  layout->setContentsMargins(10, 0, 10, 0);
  return layout;
}

// A `side`-pixel square that takes no keyboard focus and is never an auto-default button, so Enter
// pressed in a dialog's content does not press a title button.
QPushButton* TitleButton(QWidget* titleBar, const char* name, int side) {
  auto* button = new QPushButton(titleBar);
  button->setObjectName(name);
  button->setFixedSize(side, side);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  return button;
}

// A fixed 20 by 20 label for the icon, the same in both trees.
QLabel* TitleIcon(QWidget* titleBar) {
  auto* icon = new QLabel(titleBar);
  icon->setObjectName("dlgTitleIcon");
  icon->setFixedSize(20, 20);
  return icon;
}

}  // namespace

// Keeps a name the caller has already set, so a derived dialog's stylesheet selectors still match
// it; only an unnamed dialog becomes "CDialogBase".
void CDialogBaseUi::setupUi(QDialog* dialog) {
  if (dialog->objectName().isEmpty()) dialog->setObjectName("CDialogBase");
  dialog->resize(790, 612);
  dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The window title changes again once the frame sets a title through updateTitleText.
  dialog->setWindowTitle("Dialog");

  verticalLayout = PlainColumn(dialog, "verticalLayout");
  dlgBorderFrame = BorderFrame(dialog);
  verticalLayout->addWidget(dlgBorderFrame);
  verticalLayout_2 = PlainColumn(dlgBorderFrame, "verticalLayout_2");

  dlgTitleWidget = new QWidget(dlgBorderFrame);
  dlgTitleWidget->setObjectName("dlgTitleWidget");
  // The bar's fixed 30 pixels leave every other pixel of height to the content widget.
  dlgTitleWidget->setFixedHeight(30);
  horizontalLayout = TitleRow(dlgTitleWidget);

  dlgTitleIcon = TitleIcon(dlgTitleWidget);
  horizontalLayout->addWidget(dlgTitleIcon);

  dlgTitleText = new QLabel(dlgTitleWidget);
  dlgTitleText->setObjectName("dlgTitleText");
  dlgTitleText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The title can never take more than 650 pixels; updateTitleText elides longer text to the room
  // actually left.
  dlgTitleText->setMaximumWidth(650);
  dlgTitleText->setText(QString::fromUtf8("资讯标题") + QString(92, QLatin1Char(' ')));
  horizontalLayout->addWidget(dlgTitleText);

  dlgTitleExtendLeftWidget = new QWidget(dlgTitleWidget);
  dlgTitleExtendLeftWidget->setObjectName("dlgTitleExtendLeftWidget");
  horizontalLayout->addWidget(dlgTitleExtendLeftWidget);

  // The expanding spacer takes all spare width, which keeps the icon, title and left extension at
  // the left and the right extension and the buttons at the right.
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer);

  dlgTitleExtendRightWidget = new QWidget(dlgTitleWidget);
  dlgTitleExtendRightWidget->setObjectName("dlgTitleExtendRightWidget");
  dlgTitleExtendRightWidget->setFixedHeight(30);
  horizontalLayout->addWidget(dlgTitleExtendRightWidget);

  // All three buttons are always created; setTitleButtons only decides which are shown. Minimise
  // and maximise are 22-pixel squares, close is 14.
  dlgMinBtn = TitleButton(dlgTitleWidget, "dlgMinBtn", 22);
  horizontalLayout->addWidget(dlgMinBtn);
  dlgMaxBtn = TitleButton(dlgTitleWidget, "dlgMaxBtn", 22);
  horizontalLayout->addWidget(dlgMaxBtn);
  dlgCloseBtn = TitleButton(dlgTitleWidget, "dlgCloseBtn", 14);
  horizontalLayout->addWidget(dlgCloseBtn);

  verticalLayout_2->addWidget(dlgTitleWidget);
  // Below the title bar, in the border frame's column; the derived dialog builds here through
  // contentWidget.
  ContentWidget = new QWidget(dlgBorderFrame);
  ContentWidget->setObjectName("ContentWidget");
  verticalLayout_2->addWidget(ContentWidget);
}

void CDialogBaseMinimizedPanelUi::setupUi(QDialog* panel) {
  if (panel->objectName().isEmpty()) panel->setObjectName("CDialogBaseMinimizedPanel");
  // The fixed size cannot be changed by resizing. The panel's showEvent places it by this height,
  // so on a work area starting at y 0 and 1040 high its top lands at 1040 - 27 = 1013.
  panel->setFixedSize(145, 27);
  panel->setWindowTitle("Dialog");

  verticalLayout = PlainColumn(panel, "verticalLayout");
  dlgBorderFrame = BorderFrame(panel);
  verticalLayout->addWidget(dlgBorderFrame);
  verticalLayout_2 = PlainColumn(dlgBorderFrame, "verticalLayout_2");

  dlgTitleWidget = new QWidget(dlgBorderFrame);
  dlgTitleWidget->setObjectName("dlgTitleWidget");
  dlgTitleWidget->setFixedHeight(25);
  horizontalLayout = TitleRow(dlgTitleWidget);

  dlgTitleIcon = TitleIcon(dlgTitleWidget);
  horizontalLayout->addWidget(dlgTitleIcon);
  // The panel has no title text, so the spacer alone pushes the buttons to the right of the icon.
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer);
  // Restore and maximise are 18-pixel squares, close is 14, to fit the panel's 25-pixel bar.
  dlgRestoreBtn = TitleButton(dlgTitleWidget, "dlgRestoreBtn", 18);
  horizontalLayout->addWidget(dlgRestoreBtn);
  dlgMaxBtn = TitleButton(dlgTitleWidget, "dlgMaxBtn", 18);
  horizontalLayout->addWidget(dlgMaxBtn);
  dlgCloseBtn = TitleButton(dlgTitleWidget, "dlgCloseBtn", 14);
  horizontalLayout->addWidget(dlgCloseBtn);

  verticalLayout_2->addWidget(dlgTitleWidget);
}
