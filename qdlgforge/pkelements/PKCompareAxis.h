// The comparison chart's geometry as plain functions: the value axis fitted to the values (with
// the magnitude word of large numbers), the label precision, and the bar rectangles.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include "qdlgforge/QDlgForgeGlobal.h"

struct PKCompareAxis {
  double top = 0;  // in displayed units (already divided)
  double bottom = 0;
  double divisor = 1;  // the values are shown divided by it
  QString word;        // "万亿", "亿", "万" or empty, put in front of the unit
};

// The axis for values between `min` and `max` (the smallest and largest value): it takes in
// zero, ends on multiples of a 1-2-5 unit of a fifth of the range, and never has equal ends.
QDLGFORGE_EXPORT PKCompareAxis pkCompareAxis(double min, double max);

// Decimals of the six axis labels: 0 for a range of 10 or more, 2 down to 0.1 (or a top of 0.1
// or more), else 4.
QDLGFORGE_EXPORT int pkCompareLabelDecimals(double axisTop, double axisBottom);

// The plot area of an element of `size`: 50 pixels off the left, 60 off the top, 10 off the
// right and 60 off the bottom.
QDLGFORGE_EXPORT QRectF pkComparePlotRect(const QSizeF& size);

// One bar per value (displayed units) in the plot of an element of `size`, from the zero line up
// or down; bars 8 to 30 pixels wide with equal gaps, the gap given in `gap`.
QDLGFORGE_EXPORT QVector<QRectF> pkCompareBars(const QVector<double>& values, double axisTop, double axisBottom,
                                               const QSizeF& size, double* gap);
