#include "qshellkit/QBaseWidget.h"

#include <QPainter>
#include <QStyleOption>

#include <cmath>

namespace {

// The style's widget background, the text "测试" in the middle third, and a red glow of
// twelve rounded rectangles fading outward from 12 pixels inside the edges.
void PaintTestPicture(QWidget* widget) {
  QPainter painter(widget);
  QStyleOption option;
  option.initFrom(widget);
  widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);

  const QRect area = widget->rect();
  QFont font("Microsoft YaHei", 10);
  font.setWeight(QFont::Bold);  // weight 700 of the usual 100-900 scale
  painter.setFont(font);
  painter.setPen(Qt::red);
  painter.drawText(area.adjusted(area.width() / 3, area.height() / 3, -area.width() / 3, -area.height() / 3),
                   Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("测试"));

  painter.setRenderHint(QPainter::Antialiasing);
  QColor glow(227, 31, 39);
  for (int i = 0; i < 12; ++i) {
    // 120 - 40·√i falls below 0 from i = 10 on; the alpha then stays where it was (0).
    const int alpha = static_cast<int>(120 - 40 * std::sqrt(static_cast<double>(i)));
    if (alpha >= 0) glow.setAlpha(alpha);
    painter.setPen(glow);
    painter.drawRoundedRect(QRect(12 - i, 12 - i, area.width() - 24 + 2 * i, area.height() - 24 + 2 * i), 4, 4);
  }
}

}  // namespace

void QBaseWidget::paintEvent(QPaintEvent*) { PaintTestPicture(this); }
void QBaseWidget::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
void QBaseWidget::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }

void QStyleWidget::paintEvent(QPaintEvent*) { PaintTestPicture(this); }
void QStyleWidget::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
void QStyleWidget::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }
