// Numbers from outside (the data centre's answers, the quote feed, the stock file) that any
// market value can be: prices, amounts, share counts, ratios and counts all stay far below
// 1e18. A number beyond that, or one that is not finite, is no value: it would be painted as
// "inf" or a 300-digit figure, overflow what is computed from it, or not fit a float.
//
//   if (!IsPlausibleNumber(tick.latest)) refuse(tick);
#pragma once

#include <cmath>

constexpr double kLargestPlausibleNumber = 1e18;

inline bool IsPlausibleNumber(double value) {
  return std::isfinite(value) && std::fabs(value) <= kLargestPlausibleNumber;
}
