// One recommended pair on the add-stocks dialog's empty recommendation tab: "选择", the first
// stock's name and code, "VS", the second stock's name and code.
#pragma once

#include <QWidget>

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qdlgforge/pkdialogs/StockInfo.h"

class QLabel;

class QDLGFORGE_EXPORT CPkStocksGroupWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CPkStocksGroupWidget(QWidget* parent = nullptr);

  void setPair(const STOCK_INFO& first, const STOCK_INFO& second);

 signals:
  void selectBtnClicked();

 private:
  QLabel* m_pFirstName = nullptr;
  QLabel* m_pFirstCode = nullptr;
  QLabel* m_pSecondName = nullptr;
  QLabel* m_pSecondCode = nullptr;
};
