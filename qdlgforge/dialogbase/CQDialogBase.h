// The common base of the comparison's dialogs: a QKWDialog (broadcasts, palette, stylesheet,
// the modal run) with nothing of its own, so that every dialog of the library shares one type.
#pragma once

#include "qdlgforge/QDlgForgeGlobal.h"
#include "qshellkit/QKWDialog.h"

class QDLGFORGE_EXPORT CQDialogBase : public QKWDialog {
  Q_OBJECT

 public:
  explicit CQDialogBase(QWidget* parent = nullptr);
};
