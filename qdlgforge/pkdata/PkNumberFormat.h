// Numbers as the stock comparison shows them: amounts with the units 万, 亿 and 万亿, and the
// rounding every shown value goes through.
#pragma once

#include <QString>

#include "PlausibleNumber.h"

#include "qdlgforge/QDlgForgeGlobal.h"

// A value the comparison can show: finite and within ±1e18 (PlausibleNumber.h); any other
// number counts as no value.
inline bool pkIsPlausible(double value) { return IsPlausibleNumber(value); }

// `value` with `decimals` places, a zero always without sign: -0.001 gives "0.00".
QDLGFORGE_EXPORT QString pkFixedText(double value, int decimals);

// Rounds half away from zero to `decimals` places (0 to 4; any other count acts as 2), with a
// bias of 1e-12 so that a decimal stored slightly below its half still rounds up: 1.005 gives
// 1.01, -1.2345 gives -1.23. Values within ±0.000001 give 0. A value too large for the
// decimals to matter (|value × 10^decimals| ≥ 2^53), infinity and NaN come back unchanged.
QDLGFORGE_EXPORT double roundDecimals(double value, int decimals);

// The amount with two decimals and the unit its magnitude reaches (strictly above 10^12: 万亿,
// above 10^8: 亿, above 10^4: 万): 12345 gives "1.23万", -2.5e8 "-2.50亿", exactly 10^12
// "10000.00亿". Below 10^4 there is no unit, and with `integerWhenSmall` the value is written
// without decimals ("10000" for 9999.994, "0" for -0.0000004). A value that is not plausible
// (pkIsPlausible) gives "--".
QDLGFORGE_EXPORT QString formatBigNumber(double value, bool integerWhenSmall);
