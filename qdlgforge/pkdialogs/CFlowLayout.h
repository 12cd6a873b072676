// A layout that places its items left to right and wraps them onto further lines, each line
// as high as its highest item. Its height follows its width (heightForWidth).
#pragma once

#include <QLayout>
#include <QList>

#include "qdlgforge/QDlgForgeGlobal.h"

class QDLGFORGE_EXPORT CFlowLayout : public QLayout {
 public:
  CFlowLayout(QWidget* parent, int hSpacing, int vSpacing);
  ~CFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

  // Lays the visible items out in `rect` (only measures when `testOnly`); the height used.
  int doLayout(const QRect& rect, bool testOnly) const;

 private:
  QList<QLayoutItem*> m_items;
  int m_hSpacing;
  int m_vSpacing;
};
