#include "qdlgforge/pkdata/PkNumberFormat.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kNearZero = 0.000001;
// Beyond 2^53 a double holds no fraction any more, and beyond 2^63 the truncation to a 64-bit
// integer is undefined (a market value of 1e30 from the network would reach it).
constexpr double kExactIntegerLimit = 9007199254740992.0;

struct Rounding {
  double offset;
  double scale;
};

// The offsets carry a bias of 1e-12 above the half so that 1.005, stored as 1.00499999...,
// still rounds up.
constexpr Rounding kRoundings[] = {
    {0.500000000001, 1},
    {0.050000000001, 10},
    {0.0050000000010000005, 100},
    {0.000500000001, 1000},
    {0.000050000001000000005, 10000},
};

}  // namespace

double roundDecimals(double value, int decimals) {
  if (value >= -kNearZero && value <= kNearZero) return 0;
  if (decimals < 0 || decimals > 4) decimals = 2;
  const Rounding& rounding = kRoundings[decimals];
  if (!(std::fabs(value * rounding.scale) < kExactIntegerLimit)) return value;  // also NaN
  double shifted = value > 0 ? value + rounding.offset : value - rounding.offset;
  return static_cast<double>(static_cast<int64_t>(shifted * rounding.scale)) / rounding.scale;
}

QString pkFixedText(double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);
  if (text.startsWith(QLatin1Char('-'))) {
    bool zero = true;
    for (const QChar c : text) zero = zero && (c == QLatin1Char('-') || c == QLatin1Char('0') || c == QLatin1Char('.'));
    if (zero) text.remove(0, 1);
  }
  return text;
}

QString formatBigNumber(double value, bool integerWhenSmall) {
  if (!pkIsPlausible(value)) return QStringLiteral("--");
  const double magnitude = std::fabs(value);
  double scaled;
  QString unit;
  if (magnitude > 1e12) {
    scaled = value / 1e12;
    unit = QStringLiteral("万亿");
  } else if (magnitude > 99999999.9999999) {
    scaled = value / 1e8;
    unit = QStringLiteral("亿");
  } else if (magnitude > 9999.9999999) {
    scaled = value / 1e4;
    unit = QStringLiteral("万");
  } else {
    if (integerWhenSmall) return pkFixedText(roundDecimals(value, 0), 0);
    scaled = value;
  }
  return pkFixedText(roundDecimals(scaled, 2), 2) + unit;
}
