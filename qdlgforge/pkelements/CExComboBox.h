// A combo box whose drop-down list is a frameless popup window of its own ("comboPopupFrame")
// holding a plain list view ("comboPopupListView"), so stylesheets can style the whole list by
// object name and every row keeps a fixed height. Users connect to QComboBox's own signals.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include "qdlgforge/QDlgForgeGlobal.h"

// Fixes the row height of the popup list; painting stays the styled delegate's.
class QDLGFORGE_EXPORT CPopupComboItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  CPopupComboItemDelegate(int itemHeight, QObject* parent);
  ~CPopupComboItemDelegate() override;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int m_itemHeight;
};

class QDLGFORGE_EXPORT CExComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CExComboBox(QWidget* parent = nullptr);
  ~CExComboBox() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showPopup() override;
  void hidePopup() override;

  // The popup window and its list (for stylesheets and tests).
  QFrame* popupFrame() const { return m_popupFrame; }
  QListView* popupListView() const { return m_popupListView; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onListClicked(const QModelIndex& index);
  void updatePopupGeometry();
  bool popupReady() const;

  // The frame belongs to the combo box's parent, which may delete it first.
  QPointer<QFrame> m_popupFrame;
  QPointer<QListView> m_popupListView;
  const int m_itemHeight = 20;
  const int m_maxVisibleRows = 5;
};
