/*
 * Builds the option dialog's widgets on the frame's content widget. A full-size frame holds a main
 * row, with a fixed 100-pixel navigation column beside the item tree, above a 40-pixel bottom bar
 * of three buttons. Each helper creates its layout on the owner widget, which takes it as its
 * layout. Every widget is parented where it sits and named for the stylesheet.
 */
#include "qdlgforge/pkdialogs/CStockPKOptionDlgUi.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Creates the layout on `owner`, which installs it there, then sets its name, its spacing and its
// margins in the order left, top, right, bottom.
template <typename Layout>
Layout* NamedLayout(QWidget* owner, const char* name, int spacing, int left, int top, int right, int bottom) {
  auto* layout = new Layout(owner);
  layout->setObjectName(name);
  layout->setSpacing(spacing);
  layout->setContentsMargins(left, top, right, bottom);
  return layout;
}

QWidget* NamedWidget(QWidget* parent, const char* name) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(name);
  return widget;
}

// Bottom bar buttons are fixed at 24 pixels high and never take keyboard focus, so key presses
// reach the dialog and not a button.
QPushButton* BottomButton(QWidget* parent, const char* name, int width, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  button->setFixedSize(width, 24);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

void CStockPKOptionDlgUi::setupUi(QWidget* content) {
  // A name the caller already set is kept; only an unnamed content widget gets the dialog's name.
  if (content->objectName().isEmpty()) content->setObjectName("CStockPKOptionDlg");
  content->resize(350, 410);
  verticalLayout = NamedLayout<QVBoxLayout>(content, "verticalLayout", 0, 0, 0, 0, 0);
  frame = new QFrame(content);
  frame->setObjectName("frame");
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setLineWidth(0);
  verticalLayout->addWidget(frame);
  verticalLayout_2 = NamedLayout<QVBoxLayout>(frame, "verticalLayout_2", 0, 0, 0, 0, 0);

  widgetMain = NamedWidget(frame, "widgetMain");
  horizontalLayout = NamedLayout<QHBoxLayout>(widgetMain, "horizontalLayout", 0, 0, 1, 0, 1);
  widgetLeft = NamedWidget(widgetMain, "widgetLeft");
  widgetLeft->setFixedWidth(100);
  // One pixel of right margin separates the navigation column from the tree.
  verticalLayout_3 = NamedLayout<QVBoxLayout>(widgetLeft, "verticalLayout_3", 0, 0, 0, 1, 0);
  widgetNavigation = NamedWidget(widgetLeft, "widgetNavigation");
  verticalLayout_3->addWidget(widgetNavigation);
  // The expanding spacer keeps the navigation buttons packed at the top of the column.
  verticalSpacer = new QSpacerItem(20, 313, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_3->addItem(verticalSpacer);
  horizontalLayout->addWidget(widgetLeft);

  treeWidget = new QTreeWidget(widgetMain);
  treeWidget->setObjectName("treeWidget");
  treeWidget->setColumnCount(1);
  treeWidget->headerItem()->setText(0, "1");
  treeWidget->header()->setVisible(false);
  treeWidget->setFocusPolicy(Qt::NoFocus);
  // Branch decoration stays on, but the user can neither collapse nor expand rows. The header text
  // is never seen because the header is hidden.
  treeWidget->setRootIsDecorated(true);
  treeWidget->setItemsExpandable(false);
  treeWidget->setExpandsOnDoubleClick(false);
  horizontalLayout->addWidget(treeWidget);
  verticalLayout_2->addWidget(widgetMain);

  widgetBottom = NamedWidget(frame, "widgetBottom");
  widgetBottom->setFixedHeight(40);
  horizontalLayout_3 = NamedLayout<QHBoxLayout>(widgetBottom, "horizontalLayout_3", 10, 10, 0, 10, 0);
  buttonDefault = BottomButton(widgetBottom, "buttonDefault", 80, "恢复默认");
  horizontalLayout_3->addWidget(buttonDefault);
  horizontalSpacer = new QSpacerItem(134, 19, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_3->addItem(horizontalSpacer);
  buttonSave = BottomButton(widgetBottom, "buttonSave", 68, "保存");
  horizontalLayout_3->addWidget(buttonSave);
  buttonCancel = BottomButton(widgetBottom, "buttonCancel", 68, "取消");
  horizontalLayout_3->addWidget(buttonCancel);
  verticalLayout_2->addWidget(widgetBottom);
}
