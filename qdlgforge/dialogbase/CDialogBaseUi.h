// The widgets of the frame and of its minimised panel, built as a form would build them. The
// object names are what the stylesheets select on.
#pragma once

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The frame: a border frame holding the title bar (icon, title, the derived dialog's own
// places, the minimise, maximise and close buttons) above the content widget.
struct CDialogBaseUi {
  QVBoxLayout* verticalLayout = nullptr;
  QFrame* dlgBorderFrame = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QWidget* dlgTitleWidget = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* dlgTitleIcon = nullptr;
  QLabel* dlgTitleText = nullptr;
  QWidget* dlgTitleExtendLeftWidget = nullptr;
  QSpacerItem* horizontalSpacer = nullptr;
  QWidget* dlgTitleExtendRightWidget = nullptr;
  QPushButton* dlgMinBtn = nullptr;
  QPushButton* dlgMaxBtn = nullptr;
  QPushButton* dlgCloseBtn = nullptr;
  QWidget* ContentWidget = nullptr;

  void setupUi(QDialog* dialog);
};

// The minimised panel: an icon and the restore, maximise and close buttons.
struct CDialogBaseMinimizedPanelUi {
  QVBoxLayout* verticalLayout = nullptr;
  QFrame* dlgBorderFrame = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QWidget* dlgTitleWidget = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* dlgTitleIcon = nullptr;
  QSpacerItem* horizontalSpacer = nullptr;
  QPushButton* dlgRestoreBtn = nullptr;
  QPushButton* dlgMaxBtn = nullptr;
  QPushButton* dlgCloseBtn = nullptr;

  void setupUi(QDialog* panel);
};
