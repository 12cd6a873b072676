/*
 * Builds the stock search box from an icon button and a line edit, with a results model and a
 * popup table below it. Each text change asks the hot-key manager for matches, keeps the listed A
 * shares, replaces the model rows and shows the popup. The line edit's key and focus events pass
 * through eventFilter to keyPressed, and a click, double click or Enter goes through the popup's
 * itemActivated to onPopupItemActivated, which clears the text and emits itemSelected. Hover and
 * focus appear as a "HoverStatus" property for the style sheet.
 */
#include "qdlgforge/search/CSearchEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "EnvKit.h"
#include "platform/win32/text.h"
#include "datahub/DataComFun.h"
#include "elementkit/ElementKit.h"
#include "elementkit/IHotKeyManager.h"
#include "qdlgforge/search/CSearchResultDlg.h"
#include "qdlgforge/search/CSearchTableModel.h"

namespace {

// The code as the thread's ANSI code page has it (codes are plain ASCII digits and letters).
std::string AnsiCode(const std::wstring& code) {
  // The first call sizes the buffer, terminator included because the length is -1: "600000" gives
  // 7, and the terminator is dropped after the second call; a failure gives an empty string.
  const int size = WideCharToMultiByte(CP_ACP, 0, code.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, code.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<size_t>(size) - 1);
  return text;
}

// The Beijing check takes the code as narrow ANSI text, the other check the wide code.
bool IsListedAShare(const KeyboardItemInfo& info) {
  return IsAGu(info.cMarket, info.strCode.c_str()) ||
         CDataComFun::IsBJAGu(AnsiCode(info.strCode).c_str(), info.cMarket);
}

// Re-applies the style sheet so selectors on HoverStatus see the new value.
void Repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace

CSearchEdit::CSearchEdit(QWidget* parent) : QWidget(parent) {
  registerSearchItemType();
  m_pLineEdit = new QLineEdit(this);
  m_pLineEdit->setObjectName("lineEditSearch");
  m_pModel = new CSearchTableModel(this);
  // Parented to the line edit.
  m_pPopup = new CSearchResultDlg(m_pLineEdit);
  m_maxVisibleRows = 8;

  setAttribute(Qt::WA_StyledBackground);
  // Focusing this widget focuses the line edit.
  setFocusProxy(m_pLineEdit);

  m_pIconBtn = new QPushButton(this);
  m_pIconBtn->setObjectName("btnSearchIcon");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pIconBtn);
  layout->addWidget(m_pLineEdit);

  m_pIconBtn->setFixedSize(28, 28);
  // Together with the click below, the icon behaves as part of the text field: I-beam cursor, no
  // focus of its own.
  m_pIconBtn->setCursor(Qt::IBeamCursor);
  m_pIconBtn->setFocusPolicy(Qt::NoFocus);
  m_pIconBtn->setFocusProxy(m_pLineEdit);
  connect(m_pIconBtn, &QPushButton::clicked, this, [this] { m_pLineEdit->setFocus(Qt::OtherFocusReason); });

  m_pLineEdit->setTextMargins(0, 0, 0, 0);
  m_pLineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_pLineEdit->installEventFilter(this);

  QTableView* table = m_pPopup->tableView();
  table->setModel(m_pModel);
  // Column 0 fixed at 60, column 1 stretches, column 2 fixed at 30.
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  table->horizontalHeader()->resizeSection(0, 60);
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
  table->horizontalHeader()->resizeSection(2, 30);
  // Keeps keyboard focus, and so typing, in the line edit.
  table->setFocusProxy(m_pLineEdit);

  connect(m_pLineEdit, &QLineEdit::textChanged, this, &CSearchEdit::onTextChanged);
  connect(m_pPopup, &CSearchResultDlg::itemActivated, this, &CSearchEdit::onPopupItemActivated);
}

void CSearchEdit::setSearchTypes(const std::vector<int>& types) { m_searchTypes = types; }

void CSearchEdit::setPlaceholderText(const QString& text) { m_pLineEdit->setPlaceholderText(text); }

void CSearchEdit::onTextChanged(QString strText) {
  // Whitespace-only text hides the popup and leaves the model alone.
  if (strText.trimmed().isEmpty()) {
    m_pPopup->hide();
    return;
  }
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  // Without an environment or hot-key manager nothing changes, not even the popup.
  if (!env) return;
  CComPtr<IHotKeyManager> hotKeys = dynamic_cast<IHotKeyManager*>(env->m_pHotKeyManager);
  if (!hotKeys) return;
  std::vector<KeyboardItemInfo> results;
  if (!hotKeys->SearchKeyboardItems(strText.toStdWString(), results, &m_searchTypes) || results.empty()) {
    m_pPopup->hide();
    return;
  }
  QVector<SEARCH_ITEM> items;
  for (const KeyboardItemInfo& info : results) {
    if (!IsListedAShare(info)) continue;
    items.append(SEARCH_ITEM{QString::fromStdWString(info.strCode), QString::fromStdWString(info.strName),
                             QString::fromStdWString(hotKeys->GetItemTagText(info)), info.cMarket});
  }
  if (items.isEmpty()) {
    m_pPopup->hide();  // the model keeps its rows
    return;
  }
  // The rows are replaced only when at least one A share was found.
  m_pModel->setItems(items);
  showPopup();
}

void CSearchEdit::showPopup() {
  if (m_pModel->rowCount() == 0) {
    m_pPopup->hide();
    return;
  }
  QTableView* table = m_pPopup->tableView();
  // 20 results with the default section size of 26 give min(20, 8) * 26 + 2 = 210 pixels, the 2
  // for the popup's box frame; the width follows the box.
  const int rows = std::min(m_pModel->rowCount(), m_maxVisibleRows);
  m_pPopup->setFixedSize(width(), rows * table->verticalHeader()->defaultSectionSize() + 2);
  m_pPopup->move(mapToGlobal(QPoint(0, height())));
  m_pPopup->show();
  // The first row becomes current and selected, so Enter picks it.
  const QModelIndex first = m_pModel->index(0, 0);
  table->setCurrentIndex(first);
  table->selectRow(0);
}

void CSearchEdit::onPopupItemActivated(QModelIndex index) {
  // A double click's second half reaches a popup that its first half has closed: one choice.
  if (!index.isValid() || !m_pPopup->isVisible()) return;
  // Copied before the text is cleared and the popup hidden.
  const SEARCH_ITEM item = m_pModel->item(index.row());
  // blockSignals returns the previous state, which is restored afterwards.
  const bool blocked = m_pLineEdit->blockSignals(true);  // clearing starts no search
  m_pLineEdit->clear();
  m_pLineEdit->blockSignals(blocked);
  m_pPopup->hide();
  emit itemSelected(item);
}

bool CSearchEdit::keyPressed(int key) {
  const bool shown = m_pPopup->isVisible();
  QTableView* table = m_pPopup->tableView();
  switch (key) {
    case Qt::Key_Escape:
      // Escape and Enter are consumed only while the popup shows; otherwise the line edit handles
      // them.
      if (!shown) return false;
      m_pPopup->hide();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!shown) return false;
      if (m_pModel->rowCount() > 0) {
        const QModelIndex current = table->currentIndex();
        // Emitting the popup's signal sends Enter down the same path as a click; without a current
        // row, row 0 is taken.
        emit m_pPopup->itemActivated(current.isValid() ? current : m_pModel->index(0, 0));
      }
      return true;
    // Up and Down are always consumed; when hidden, Up does nothing and Down reopens the popup
    // with the model's last rows.
    case Qt::Key_Up:
      if (shown) m_pPopup->moveCurrentRow(-1);
      return true;
    case Qt::Key_Down:
      if (shown) m_pPopup->moveCurrentRow(1);
      else showPopup();
      return true;
    default: return false;
  }
}

bool CSearchEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pLineEdit) {
    switch (event->type()) {
      case QEvent::FocusIn: updateHoverStatus(); break;
      case QEvent::FocusOut:
        m_pPopup->hide();
        updateHoverStatus();
        // Not signal-blocked, so the empty text reaches onTextChanged, which hides the popup
        // again.
        m_pLineEdit->clear();
        break;
      case QEvent::KeyPress:
        if (keyPressed(static_cast<QKeyEvent*>(event)->key())) return true;
        break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CSearchEdit::updateHoverStatus() {
  if (!m_pIconBtn || !m_pLineEdit) return;
  // "true" while the mouse is over the box or the line edit has focus.
  const QString value = (m_bHover || m_pLineEdit->hasFocus()) ? "true" : "false";
  setProperty("HoverStatus", value);
  m_pIconBtn->setProperty("HoverStatus", value);
  Repolish(this);
  Repolish(m_pIconBtn);
}

void CSearchEdit::enterEvent(QEvent* event) {
  QWidget::enterEvent(event);
  m_bHover = true;
  updateHoverStatus();
}

void CSearchEdit::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  m_bHover = false;
  updateHoverStatus();
}
