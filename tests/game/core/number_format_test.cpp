/*
 * Pins the exact text that doubles turn into, for standard codes, custom patterns and a changed
 * culture. Each table row holds a value, a format and the wanted text, and the loop prints value
 * and format on a mismatch so that the failing row can be found.
 */
#include "game/core/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using park::FormatDouble;
using park::FormatGeneral;

namespace {

struct Case {
  double value;
  const char* format;
  const char* text;
};

// Fifteen digits hide binary noise: 0.1 + 0.2 prints as 0.3, while "R" keeps 0.30000000000000004
// so that the text reads back to the same double. Exponent form starts at 1e15 and below 0.0001,
// so 123456789012345 stays plain and 1e-5 does not.
TEST(NumberFormatTest, GeneralTextHasAtMostFifteenDigits) {
  const Case cases[] = {
      {0, "", "0"},
      {-0.0, "", "0"},
      {1.5, "", "1.5"},
      {-1.5, "", "-1.5"},
      {100, "", "100"},
      {1.2345678901234567, "", "1.23456789012346"},
      {0.1 + 0.2, "", "0.3"},
      {1e15, "", "1E+15"},
      {123456789012345.0, "", "123456789012345"},
      {1234567890123456.0, "", "1.23456789012346E+15"},
      {1e-5, "", "1E-05"},
      {0.0001, "", "0.0001"},
      {-2.5e-7, "", "-2.5E-07"},
      {1e308, "", "1E+308"},
      {4.9e-324, "", "4.94065645841247E-324"},
      {std::numeric_limits<double>::infinity(), "", "Infinity"},
      {-std::numeric_limits<double>::infinity(), "", "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "", "NaN"},
      {1.5, "G", "1.5"},
      {123456, "G3", "1.23E+05"},
      {0.1 + 0.2, "R", "0.30000000000000004"},
      {1e15, "R", "1E+15"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDouble(c.value, c.format), c.text) << c.value << " " << c.format;
  EXPECT_EQ(FormatGeneral(2.25), "2.25");
}

// The double nearest 2.675 lies slightly below it, so rounding it directly to two places would
// give 2.67. Cutting to fifteen digits first restores 2.675, and the half then goes up to 2.68. A
// trailing comma divides by a thousand (12345 gives 12), and a percent sign multiplies by a
// hundred (0.256 gives 26%).
TEST(NumberFormatTest, CustomPatternsRoundHalfAwayFromZeroAfterFifteenDigits) {
  const Case cases[] = {
      {2.675, "0.##", "2.68"},
      {1.005, "0.##", "1.01"},
      {0.125, "0.##", "0.13"},
      {999.995, "0.##", "1000"},
      {-2.675, "0.##", "-2.68"},
      {-0.004, "0.##", "0"},
      {1.5, "0.##", "1.5"},
      {2, "0.##", "2"},
      {0.05, "0.##", "0.05"},
      {2.5, "0.", "3"},
      {3.5, "0.", "4"},
      {-2.5, "0.", "-3"},
      {0.4, "0.", "0"},
      {1.5, "0.00", "1.50"},
      {0.5, "#.##", ".5"},
      {0, "#.##", ""},
      {7, "000", "007"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {999.5, "#,##0", "1,000"},
      {12345, "0,", "12"},
      {0.256, "0%", "26%"},
      {1.5, "'$'0.00", "$1.50"},
      {1.5, "0.0 \"pts\"", "1.5 pts"},
      {1e20, "0", "100000000000000000000"},
      {1.23456789012345678e20, "0", "123456789012346000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDouble(c.value, c.format), c.text) << c.value << " " << c.format;
}

// Without a digit count, F and N use two decimals and E uses six. The E code pads its exponent to
// three digits, where the general form pads to two. A negative value that rounds to zero loses its
// sign.
TEST(NumberFormatTest, FixedGroupedAndScientific) {
  const Case cases[] = {
      {1.005, "F2", "1.01"},
      {1500, "F", "1500.00"},
      {-0.001, "F2", "0.00"},
      {0.0001234, "F6", "0.000123"},
      {1234567.5, "N0", "1,234,568"},
      {1234.5, "N", "1,234.50"},
      {1234.5678, "E2", "1.23E+003"},
      {0, "E", "0.000000E+000"},
      {-0.000123, "e1", "-1.2e-004"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDouble(c.value, c.format), c.text) << c.value << " " << c.format;
}

TEST(NumberFormatTest, CultureSuppliesTheSymbols) {
  park::NumberFormat culture;
  culture.decimalSeparator = ",";
  culture.groupSeparator = ".";
  EXPECT_EQ(FormatDouble(1234.5, "N1", culture), "1.234,5");
  // The point in a pattern marks a position and is not printed as it stands, so "0.00" yields a
  // comma under this culture.
  EXPECT_EQ(FormatDouble(2.5, "0.00", culture), "2,50");
}

}  // namespace
