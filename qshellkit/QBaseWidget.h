// The QWinWidget the dialog factory wraps each host window in (QBaseWidget), and its twin
// QStyleWidget. Both paint a fixed test picture; as the factory's hosts are 0 x 0 in size,
// it never shows there.
#pragma once

#include "qshellkit/QWinWidget.h"

class QSHELLKIT_EXPORT QBaseWidget : public QWinWidget {
  Q_OBJECT

 public:
  using QWinWidget::QWinWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

class QSHELLKIT_EXPORT QStyleWidget : public QWinWidget {
  Q_OBJECT

 public:
  using QWinWidget::QWinWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};
