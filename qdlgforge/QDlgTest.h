// The factory's test dialog (type 0): a plain dialog with OK and Cancel. It is no QKWDialog, so
// it takes no parameter.
#pragma once

#include <QDialog>

#include "qdlgforge/QDlgForgeGlobal.h"

class QDialogButtonBox;

class QDLGFORGE_EXPORT QDlgTest : public QDialog {
  Q_OBJECT

 public:
  explicit QDlgTest(QWidget* parent = nullptr);

  QDialogButtonBox* buttonBox = nullptr;
};
