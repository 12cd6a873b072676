// Rounding and the amounts with Chinese units, as every shown value of the comparison uses them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qdlgforge/pkdata/PkNumberFormat.h"

namespace {

// Each case names the rule it checks, and results are compared exactly, so an expected value must
// be the very double the rounding yields.
TEST(PkRoundDecimals, HalfAwayFromZeroWithABiasForDecimalsStoredBelowTheirHalf) {
  struct Case {
    double value;
    int decimals;
    double expected;
    const char* rule;
  };
  // The bound in these cases comes from scaling: 1e14 times 100 is 1e16, past 2^53 (about 9.0e15),
  // so 1e14 comes back as given, while 10000000000000.125 times 100 still fits.
  const Case cases[] = {
      {1.005, 2, 1.01, "1.005 is stored below its half, the bias rounds it up"},
      {-1.2345, 2, -1.23, "negative values round away from zero"},
      {1.2345, 3, 1.235, "three decimals"},
      {1.23456, 4, 1.2346, "four decimals"},
      {1.25, 1, 1.3, "one decimal"},
      {2.5, 0, 3, "no decimals, up"},
      {-2.5, 0, -3, "no decimals, away from zero"},
      {1.2345, 7, 1.23, "more than four decimals act as two"},
      {1.2345, -1, 1.23, "a negative count acts as two"},
      {0.000001, 2, 0, "the near-zero band includes its ends"},
      {-0.000001, 0, 0, "the near-zero band, below zero"},
      {-0.004, 2, 0, "rounds to zero"},
      {10000000000000.125, 2, 10000000000000.13, "the largest magnitudes whose decimals still count"},
      {1e14, 2, 1e14, "beyond 2^53 / 100 a value comes back unchanged"},
      {1e30, 2, 1e30, "a huge value is no undefined conversion"},
      {-1e30, 0, -1e30, "nor a huge negative one"},
  };
  for (const Case& c : cases) {
    double rounded = roundDecimals(c.value, c.decimals);
    EXPECT_EQ(rounded, c.expected) << c.rule;
    // -0.004 and -0.000001 round to zero; the result must be positive zero, not -0.
    EXPECT_FALSE(std::signbit(rounded) && rounded == 0) << c.rule << ": no negative zero";
  }
  // NaN and infinity pass through unchanged rather than being forced into a number.
  EXPECT_TRUE(std::isnan(roundDecimals(std::numeric_limits<double>::quiet_NaN(), 2)));
  EXPECT_EQ(roundDecimals(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
}

TEST(PkFormatBigNumber, TwoDecimalsAndTheUnitTheMagnitudeStrictlyExceeds) {
  struct Case {
    double value;
    bool integerWhenSmall;
    const char* expected;
    const char* rule;
  };
  // 99999999.99 stays below 亿, and 99999999.99 / 10^4 = 9999.999999 rounds to 10000.00, so the
  // unit is picked before rounding. Magnitudes beyond 1e18, infinity and NaN all give "--".
  const Case cases[] = {
      {12345, false, "1.23万", "万"},
      {12345, true, "1.23万", "the flag only acts below 10^4"},
      {-2.5e8, false, "-2.50亿", "the sign stays with the number"},
      {1.5e12, false, "1.50万亿", "万亿"},
      {1e12, false, "10000.00亿", "exactly 10^12: the 万亿 test is strict"},
      {1e8, false, "1.00亿", "exactly 10^8 is above the 亿 threshold"},
      {99999999.99, false, "10000.00万", "below 亿, rounding carries into the fifth digit"},
      {9999.994, false, "9999.99", "no unit below 10^4"},
      {9999.994, true, "10000", "no unit, written without decimals"},
      {0.0000004, false, "0.00", "near zero"},
      {-0.0000004, true, "0", "near zero below zero, without decimals: no minus sign"},
      {-0.0000004, false, "0.00", "near zero below zero: no minus sign"},
      {1e18, false, "1000000.00万亿", "the largest plausible amount"},
      {1e30, false, "--", "beyond 1e18 no amount is plausible"},
      {-1e30, true, "--", "nor below -1e18"},
      {std::numeric_limits<double>::infinity(), false, "--", "infinity is no amount"},
      {std::numeric_limits<double>::quiet_NaN(), false, "--", "nor NaN"},
  };
  // The expectations are UTF-8 literals, so they are turned into QString before the comparison.
  for (const Case& c : cases)
    EXPECT_EQ(formatBigNumber(c.value, c.integerWhenSmall), QString::fromUtf8(c.expected)) << c.rule;
}

TEST(PkFixedText, AZeroHasNoSign) {
  // The sign is dropped only when the value rounds to zero: -0.004999 gives "0.00", but -0.005
  // gives "-0.01".
  const std::pair<double, const char*> cases[] = {
      {-0.0, "0.00"}, {-0.001, "0.00"}, {-0.004999, "0.00"}, {-0.005, "-0.01"}, {-0.1, "-0.10"}, {0.001, "0.00"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(pkFixedText(value, 2), expected) << value;
  // -0.00004 lies below the half step of 0.00005 at four decimals, so it too reads as zero.
  EXPECT_EQ(pkFixedText(-0.00004, 4), "0.0000");
  // With no decimals, -0.4 rounds to zero and is written without a sign.
  EXPECT_EQ(pkFixedText(-0.4, 0), "0");
}

}  // namespace
