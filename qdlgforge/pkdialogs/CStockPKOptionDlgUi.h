// The option dialog's widgets, built on the frame's content widget as a form would build them.
// The object names are what "stockPKOptionDlg.qss" selects on.
#pragma once

class QFrame;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// Left the navigation column, right the item tree, below them the defaults, save and cancel
// buttons.
struct CStockPKOptionDlgUi {
  QVBoxLayout* verticalLayout = nullptr;
  QFrame* frame = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QWidget* widgetMain = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QWidget* widgetLeft = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QWidget* widgetNavigation = nullptr;
  QSpacerItem* verticalSpacer = nullptr;
  QTreeWidget* treeWidget = nullptr;
  QWidget* widgetBottom = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QPushButton* buttonDefault = nullptr;
  QSpacerItem* horizontalSpacer = nullptr;
  QPushButton* buttonSave = nullptr;
  QPushButton* buttonCancel = nullptr;

  void setupUi(QWidget* content);
};
