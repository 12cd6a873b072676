// Whether a stock comparison dialog shows, from the Qt application's windows.
#include <QApplication>
#include <QWidget>

#include "elementkit/ElementKit.h"

bool StockPKDialogShowing() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->inherits("CStocksPKDlg")) return true;
  return false;
}
