// The stock search box: every change of the text asks the environment's hot-key manager for
// matching securities and lists the A shares (Shanghai, Shenzhen, Beijing) in a popup under
// the box. Up and Down move through the rows, Enter, a click or a double click picks one
// (itemSelected, the text cleared), Escape or leaving the box closes the popup.
#pragma once

#include <QModelIndex>
#include <QWidget>
#include <vector>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/search/SearchItem.h"

class CSearchResultDlg;
class CSearchTableModel;
class QLineEdit;
class QPushButton;

class QDLGFORGE_EXPORT CSearchEdit : public QWidget {
  Q_OBJECT

 public:
  explicit CSearchEdit(QWidget* parent = nullptr);

  void setSearchTypes(const std::vector<int>& types);
  void setPlaceholderText(const QString& text);

  QLineEdit* lineEdit() const { return m_pLineEdit; }
  CSearchResultDlg* popup() const { return m_pPopup; }
  CSearchTableModel* model() const { return m_pModel; }

 signals:
  void itemSelected(SEARCH_ITEM item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private slots:
  void onTextChanged(QString strText);
  void onPopupItemActivated(QModelIndex index);

 private:
  void showPopup();
  void updateHoverStatus();
  // Key handling of the line edit; true when the key is consumed.
  bool keyPressed(int key);

  QLineEdit* m_pLineEdit = nullptr;
  QPushButton* m_pIconBtn = nullptr;
  CSearchTableModel* m_pModel = nullptr;
  CSearchResultDlg* m_pPopup = nullptr;
  int m_maxVisibleRows = 8;
  std::vector<int> m_searchTypes;
  bool m_bHover = false;
};
