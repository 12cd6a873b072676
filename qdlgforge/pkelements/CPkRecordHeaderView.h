// The saved-comparison table's header: three texts ("时间" over the time, "PK记录" over the
// middle stock column, "操作" over the operations), filled and lined from palette instance 0.
#pragma once

#include <QHeaderView>

#include "qdlgforge/QDlgForgeGlobal.h"

class QDLGFORGE_EXPORT CPkRecordHeaderView : public QHeaderView {
  Q_OBJECT

 public:
  explicit CPkRecordHeaderView(QWidget* parent = nullptr);

  // Re-reads the palette entries (the skin changed).
  void updateStyle();

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  QColor* m_background = nullptr;
  QColor* m_textColor = nullptr;
  QColor* m_lineColor = nullptr;
  QFont* m_font = nullptr;
};
