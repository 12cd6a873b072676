/*
 * Lets the user choose which formula items are compared. Each show rebuilds the tree from the
 * manager's groups and loads the manager's visible items into m_setSelectedId, the working
 * selection; item widgets report clicks to onItemSelectChang, which keeps at least one item
 * chosen. Save hands the set to the manager and closes; closing otherwise drops it. One navigation
 * button per group scrolls the tree to that group, and tree scrolling keeps the button of the
 * group at the top checked.
 */
#include "qdlgforge/pkdialogs/CStockPKOptionDlg.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "elementkit/ElementKit.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qdlgforge/pkdialogs/CStockPKOptionDlgUi.h"
#include "qdlgforge/pkdialogs/CStockPKOptionItemWidget.h"

namespace {

// Broadcast type registered in the constructor and answered in recvBroadcast by reloading the
// style sheet.
constexpr int kSkinChanged = 135;

// Null for a null row, or when the row's widget is missing or of another type.
CStockPKOptionItemWidget* RowWidget(QTreeWidget* tree, QTreeWidgetItem* row) {
  return row ? qobject_cast<CStockPKOptionItemWidget*>(tree->itemWidget(row, 0)) : nullptr;
}

}  // namespace

CStockPKOptionDlg::CStockPKOptionDlg(CStockPKDataManager& manager, QWidget* parent)
    : CDialogBase(parent), m_manager(manager), m_pUi(new CStockPKOptionDlgUi) {
  m_pUi->setupUi(contentWidget());
  setTitleButtons(TITLE_BUTTON_CLOSE);
  setDialogAttribute(DIALOG_ATTRIBUTE_RESIZABLE, true);
  setTitle(QString::fromUtf8("对比项设置"));
  setFixedSize(350, 440);
  // The navigation layout is created here; updateNavigationButtons adds its buttons through
  // widgetNavigation->layout() and relies on it existing.
  auto* navigation = new QVBoxLayout(m_pUi->widgetNavigation);
  navigation->setContentsMargins(0, 6, 0, 0);
  navigation->setSpacing(1);
  m_pUi->treeWidget->setIndentation(0);
  setQss();

  connect(m_pUi->treeWidget->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &CStockPKOptionDlg::onTreeScrollvalueChanged);
  connect(m_pUi->buttonDefault, &QPushButton::clicked, this, &CStockPKOptionDlg::onButtonDefaultClicked);
  connect(m_pUi->buttonSave, &QPushButton::clicked, this, &CStockPKOptionDlg::onButtonSaveClicked);
  connect(m_pUi->buttonCancel, &QPushButton::clicked, this, &QWidget::close);
  addRegisterBroadType(kSkinChanged);
}

CStockPKOptionDlg::~CStockPKOptionDlg() { delete m_pUi; }

QString CStockPKOptionDlg::qssFile() { return "stockPKOptionDlg.qss"; }

bool CStockPKOptionDlg::recvBroadcast(int type, BROADCAST_DATA data) {
  if (type == kSkinChanged) {
    setQss();
    if (isVisible()) update();
  }
  return CDialogBase::recvBroadcast(type, data);
}

// Enter and Return save and close; every other key goes to QDialog's handler.
void CStockPKOptionDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    onButtonSaveClicked();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CStockPKOptionDlg::showEvent(QShowEvent* event) {
  CDialogBase::showEvent(event);
  // Runs after the base class, on every show, so the tree reflects the manager's current state.
  initFormulaTree();
}

// Groups, then each group's sub-groups with their items, then the group's own items; every
// show starts from the manager's tree, so the working selection of an earlier show is gone.
void CStockPKOptionDlg::initFormulaTree() {
  m_setSelectedId.clear();
  m_mapItemRow.clear();
  m_mapTypeRow.clear();
  // Clearing the tree deletes its items and the widgets set on them, so the maps are emptied too.
  m_pUi->treeWidget->clear();

  const QVector<FormulaType> groups = m_manager.formulaTypes();
  for (const FormulaType& group : groups) {
    QTreeWidgetItem* groupRow = addRow(nullptr, group.name, 0, CStockPKOptionItemWidget::LEVEL_GROUP, false);
    m_mapTypeRow[group.name] = groupRow;
    for (const FormulaSubType& subGroup : group.subTypes) {
      QTreeWidgetItem* subRow = addRow(groupRow, subGroup.name, 0, CStockPKOptionItemWidget::LEVEL_SUB_GROUP, false);
      addFormulaItemRows(subRow, subGroup.items);
    }
    addFormulaItemRows(groupRow, group.items);
  }
  updateNavigationButtons(groups);
  // The first group's button starts checked, matching the tree scrolled to the top.
  for (int i = 0; i < m_vecNavigationButton.size(); ++i) m_vecNavigationButton[i]->setChecked(i == 0);
  m_pUi->treeWidget->expandAll();
}

void CStockPKOptionDlg::addFormulaItemRows(QTreeWidgetItem* parent, const QVector<FormulaItem>& items) {
  for (const FormulaItem& item : items) {
    QTreeWidgetItem* row = addRow(parent, item.name, item.id, CStockPKOptionItemWidget::LEVEL_ITEM, item.visible);
    connect(RowWidget(m_pUi->treeWidget, row), &CStockPKOptionItemWidget::itemSelectChanged, this,
            &CStockPKOptionDlg::onItemSelectChang);
    if (item.visible) m_setSelectedId.insert(item.id);
    m_mapItemRow[item.id] = row;  // of two rows with one id, the later one answers for it
  }
}

QTreeWidgetItem* CStockPKOptionDlg::addRow(QTreeWidgetItem* parent, const QString& name, int id, int level,
                                           bool selected) {
  auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_pUi->treeWidget);
  auto* widget = new CStockPKOptionItemWidget();
  widget->initItem({name, id}, level, selected);
  // Each row takes the height of its widget so the widget fits the row.
  row->setSizeHint(0, QSize(0, widget->height()));
  m_pUi->treeWidget->setItemWidget(row, 0, widget);
  return row;
}

// Buttons are made only when there are more groups than buttons, and never deleted: surplus
// ones are emptied and hidden.
void CStockPKOptionDlg::updateNavigationButtons(const QVector<FormulaType>& groups) {
  while (m_vecNavigationButton.size() < groups.size()) {
    auto* button = new QPushButton(m_pUi->widgetNavigation);
    button->setObjectName("btnNavigation");
    button->setFixedHeight(30);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    connect(button, &QPushButton::clicked, this, &CStockPKOptionDlg::onButtonNavigationClick);
    m_pUi->widgetNavigation->layout()->addWidget(button);
    m_vecNavigationButton.append(button);
  }
  for (int i = 0; i < m_vecNavigationButton.size(); ++i) {
    QPushButton* button = m_vecNavigationButton[i];
    button->setText(i < groups.size() ? groups[i].name : QString());
    button->setVisible(i < groups.size());
  }
}

void CStockPKOptionDlg::checkNavigationButton(const QString& name) {
  // Checks every button whose text matches, so groups sharing a name are checked together.
  for (QPushButton* button : m_vecNavigationButton) button->setChecked(button->text() == name);
}

// Toggles the item in the working set: an unselected one is added, a selected one removed, except
// the last one, e.g. with only id 3 chosen, clicking 3 shows the warning and leaves it chosen. The
// row widget is then set to the result.
void CStockPKOptionDlg::onItemSelectChang(STOCK_PK_FORMULA_ID nId) {
  bool selected = true;
  if (!m_setSelectedId.contains(nId)) {
    m_setSelectedId.insert(nId);
  } else if (m_setSelectedId.size() <= 1) {
    DoModalCustomTipDlg(CStringW(L"至少选择一个指标"), CStringW(L"温馨提示"), win32::WindowHandleOf(window()),
                        KW_CUSTOM_TIP_ICON_WARNING);
    return;
  } else {
    m_setSelectedId.remove(nId);
    selected = false;
  }
  if (CStockPKOptionItemWidget* widget = RowWidget(m_pUi->treeWidget, m_mapItemRow.value(nId)))
    widget->setItemSelected(selected);
}

// Replaces the working set with the manager's defaults and updates only the row widgets whose
// state differs; default ids with no row still stay in the set.
void CStockPKOptionDlg::onButtonDefaultClicked() {
  m_setSelectedId.clear();
  QVector<int> defaults;
  m_manager.getDefaultFormulaItems(defaults);
  for (int id : defaults) m_setSelectedId.insert(id);
  for (auto row = m_mapItemRow.constBegin(); row != m_mapItemRow.constEnd(); ++row) {
    CStockPKOptionItemWidget* widget = RowWidget(m_pUi->treeWidget, row.value());
    const bool selected = m_setSelectedId.contains(row.key());
    if (widget && widget->isItemSelected() != selected) widget->setItemSelected(selected);
  }
}

void CStockPKOptionDlg::onButtonSaveClicked() {
  // QSet has no order, so the ids reach the manager in no particular order.
  m_manager.applySelectedFormulaItems(QVector<int>(m_setSelectedId.begin(), m_setSelectedId.end()));
  close();
}

void CStockPKOptionDlg::onButtonCancelClicked() { close(); }

void CStockPKOptionDlg::onButtonNavigationClick() {
  auto* button = qobject_cast<QPushButton*>(sender());
  if (!button) return;
  QTreeWidgetItem* row = m_mapTypeRow.value(button->text());
  if (!row) return;
  m_pUi->treeWidget->scrollToItem(row, QAbstractItemView::PositionAtTop);
  // A click toggles the checkable button itself; when the tree could not scroll (already
  // there, or the last groups that cannot reach the top) the check would be left as the
  // click made it, so it is set from the group at the top here too.
  onTreeScrollvalueChanged(m_pUi->treeWidget->verticalScrollBar()->value());
}

// The row at the viewport's top-left is climbed to its top-level group, and that group widget's
// name picks the button to check; an empty tree returns at once.
void CStockPKOptionDlg::onTreeScrollvalueChanged(int) {
  QTreeWidget* tree = m_pUi->treeWidget;
  QModelIndex index = tree->indexAt(QPoint(0, 0));
  if (!index.isValid()) return;
  while (index.parent().isValid()) index = index.parent();
  if (CStockPKOptionItemWidget* widget = RowWidget(tree, tree->topLevelItem(index.row())))
    checkNavigationButton(widget->name());
}
