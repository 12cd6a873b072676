/*
 * Fits a value axis to the comparison's values, picks a magnitude divisor for large numbers, and
 * places the bars inside a plot area with fixed margins. pkCompareAxis returns top and bottom
 * already divided. pkCompareBars works in those same displayed units, so the values it gets must
 * be divided by the axis's divisor too.
 */
#include "qdlgforge/pkelements/PKCompareAxis.h"

#include <algorithm>
#include <cmath>

namespace {

// A 1-2-5 unit not smaller than a fifth of the range.
double axisUnit(double min, double max) {
  // Values 0 to 730 give step 146, power 100 and ratio 1.46, so the unit is 200. A step of zero or
  // less returns 10.
  const double step = (max - min) / 5;
  if (step <= 0) return 10;
  const double power = std::pow(10.0, std::floor(std::log10(step)));
  const double ratio = step / power;
  if (ratio <= 1) return power;
  if (ratio <= 2) return 2 * power;
  if (ratio <= 5) return 5 * power;
  return 10 * power;
}

}  // namespace

PKCompareAxis pkCompareAxis(double min, double max) {
  // The axis takes in zero; all zero stays as it is.
  if (max > 0 && min >= 0) {
    min = 0;
    if (max < 1e-9) max = 1;
  } else if (max <= 0 && min < 0) {
    max = 0;
  }
  const double unit = axisUnit(min, max);
  PKCompareAxis axis;
  // With unit 200, a max of 730 becomes a top of 800 and a min of 0 stays 0.
  axis.top = std::ceil(max / unit) * unit;
  axis.bottom = std::floor(min / unit) * unit;
  // Equal ends in the fuzzy sense (both zero included) would make an axis of no height.
  if (std::fabs(axis.top - axis.bottom) * 1e12 <= std::min(std::fabs(axis.top), std::fabs(axis.bottom)))
    axis.top = axis.bottom + 1;

  const double magnitude = std::max(std::fabs(axis.top), std::fabs(axis.bottom));
  // The larger end's magnitude chooses the divisor. An axis up to 25000 gets divisor 10000 and
  // ends at 0 and 2.5.
  if (magnitude > 1e12) {
    axis.divisor = 1e12;
    axis.word = QStringLiteral("万亿");
  } else if (magnitude > 99999999.9999999) {
    axis.divisor = 100000000;
    axis.word = QStringLiteral("亿");
  } else if (magnitude > 9999.9999999) {
    axis.divisor = 10000;
    axis.word = QStringLiteral("万");
  }
  axis.top /= axis.divisor;
  axis.bottom /= axis.divisor;
  return axis;
}

int pkCompareLabelDecimals(double axisTop, double axisBottom) {
  const double range = axisTop - axisBottom;
  if (range >= 10) return 0;
  if (range >= 0.1 || axisTop >= 0.1) return 2;
  return 4;
}

QRectF pkComparePlotRect(const QSizeF& size) { return QRectF(50, 60, size.width() - 60, size.height() - 120); }

QVector<QRectF> pkCompareBars(const QVector<double>& values, double axisTop, double axisBottom, const QSizeF& size,
                              double* gap) {
  QVector<QRectF> bars;
  if (gap) *gap = 0;
  if (values.isEmpty()) return bars;
  const QRectF plot = pkComparePlotRect(size);
  const int n = values.size();
  // Bars take the width left after n + 1 ten-pixel gaps, capped at 30 and raised to at least 8.
  // The gap is then recomputed from that width, so it can end up above or below 10.
  const double width = std::max(std::min((plot.width() - (n + 1) * 10.0) / n, 30.0), 8.0);
  const double barGap = (plot.width() - n * width) / (n + 1);
  const double range = axisTop - axisBottom;
  // zero is the pixel row of value 0, and every bar starts there. Since the axis takes in zero,
  // that row lies inside the plot.
  const double zero = plot.bottom() - (0 - axisBottom) / range * plot.height();
  for (int i = 0; i < n; ++i) {
    const double x = plot.left() + (i + 1) * barGap + i * width;
    const double v = values[i];
    if (v >= 0) {
      const double y = zero - v / range * plot.height();
      bars.append(QRectF(x, y, width, zero - y));
    } else {
      bars.append(QRectF(x, zero, width, std::fabs(v) / range * plot.height()));
    }
  }
  if (gap) *gap = barGap;
  return bars;
}
