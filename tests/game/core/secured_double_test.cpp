/*
 * Checks that a masked amount behaves like the double it hides, and pins how it is shown. Each
 * value carries its own key, while new values take the class key, so many tests mix keys on
 * purpose to prove that results depend on the unmasked number. The class key and the display unit
 * are static; tests that change them hold a KeyGuard. The later tables fix rounding, unit names
 * and the text built from them.
 */
#include "game/core/secured_double.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/random.hpp"

using park::SecuredDouble;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Declare it first in a test: its destructor then restores the key on each way out, including an
// early return. The unit goes back to 0, not to an earlier setting.
struct KeyGuard {
  std::int64_t saved = SecuredDouble::staticKey;
  ~KeyGuard() {
    SecuredDouble::staticKey = saved;
    SecuredDouble::SetUnit(0);
  }
};

TEST(SecuredDoubleTest, MasksWithTheClassKeyAndUnmasksExactly) {
  SecuredDouble a = 2.5;
  EXPECT_EQ(a.Value(), 2.5);
  EXPECT_EQ(a.key, SecuredDouble::staticKey);
  // Stored forms are compared as bits, because masked values are arbitrary patterns for which
  // floating-point equality could mislead.
  EXPECT_NE(std::bit_cast<std::int64_t>(a.masked), std::bit_cast<std::int64_t>(2.5));
  EXPECT_EQ(SecuredDouble().Value(), 0.0);
  EXPECT_FALSE(std::signbit(SecuredDouble().Value()));
}

TEST(SecuredDoubleTest, InitialKeyKeepsEveryFiniteAmountFinite) {
  // Sign and exponent bits of the key are zero, so the mask never reaches the exponent.
  EXPECT_EQ(static_cast<std::uint64_t>(SecuredDouble::kInitialKey) >> 52, 0u);
  for (double v : {0.0, -0.0, 1.0, -1.0, 1e300, -1e-300, 4.9e-324, std::numeric_limits<double>::max(),
                   -std::numeric_limits<double>::max(), 123456789.125}) {
    SecuredDouble a = v;
    EXPECT_TRUE(std::isfinite(a.masked)) << v;
    // Comparing bits catches a lost sign on zero, since -0.0 == 0.0 would pass.
    EXPECT_EQ(std::bit_cast<std::int64_t>(a.Value()), std::bit_cast<std::int64_t>(v)) << v;
  }
}

TEST(SecuredDoubleTest, KeysChangeTheStoredFieldsButNotTheValue) {
  KeyGuard guard;
  SecuredDouble a = 1234.5;
  const SecuredDouble before = a;
  // This key also leaves the top twelve bits zero. Re-keying rewrites both fields together;
  // changing the key alone would unmask to another number.
  a.ApplyNewKey(0x0001020304050607);
  EXPECT_EQ(a.key, 0x0001020304050607);
  EXPECT_NE(std::bit_cast<std::int64_t>(a.masked), std::bit_cast<std::int64_t>(before.masked));
  EXPECT_EQ(a.Value(), 1234.5);
  EXPECT_TRUE(a == before);  // equal in value whatever the keys

  // A key of zero is refused, so the class key stays as it was.
  SecuredDouble::SetNewKey(0);
  EXPECT_EQ(SecuredDouble::staticKey, guard.saved);
  SecuredDouble::SetNewKey(77);
  EXPECT_EQ(SecuredDouble::staticKey, 77);
  EXPECT_EQ((a + 1).key, 77);  // results take the current class key
  EXPECT_EQ((a + 1).Value(), 1235.5);
}

TEST(SecuredDoubleTest, RandomKeyTakesOneByteFromEachDraw) {
  // Seeding with the same number twice replays the same eight draws. The first draw fills the
  // lowest byte and each later one the next eight bits; a draw of 0.5 becomes 127, as the product
  // 127.5 is truncated.
  engine::Random::Seed(42);
  std::uint64_t expected = 0;
  for (int i = 0; i < 8; ++i)
    expected |= static_cast<std::uint64_t>(static_cast<int>(engine::Random::Value() * 255.0f)) << (8 * i);
  engine::Random::Seed(42);
  EXPECT_EQ(static_cast<std::uint64_t>(SecuredDouble::RandomKey()), expected);
}

TEST(SecuredDoubleTest, ArithmeticAndComparisonUseTheUnmaskedValues) {
  // The operands carry different keys, so working on the masked fields would not give these
  // results.
  SecuredDouble a(5, 10.0), b(9, 4.0);
  EXPECT_EQ((a + b).Value(), 14.0);
  EXPECT_EQ((a - b).Value(), 6.0);
  EXPECT_EQ((a * b).Value(), 40.0);
  EXPECT_EQ((a / b).Value(), 2.5);
  EXPECT_TRUE(a > b);
  EXPECT_TRUE(a >= 10);
  EXPECT_TRUE(b < 5);
  EXPECT_TRUE(b <= 4.0);
  // Division by zero follows floating-point rules and gives infinity instead of an error.
  EXPECT_TRUE(std::isinf((a / SecuredDouble(0.0)).Value()));
  SecuredDouble nan = kNaN;
  // With NaN both comparisons are false, so <= must not be written as the negation of >.
  EXPECT_FALSE(nan > a);
  EXPECT_FALSE(nan <= a);
  EXPECT_EQ(SecuredDouble(2.0).Pow(10).Value(), 1024.0);
  EXPECT_EQ(SecuredDouble(-2.5).Floor().Value(), -3.0);
  EXPECT_EQ(SecuredDouble(-2.5).Ceiling().Value(), -2.0);
  EXPECT_EQ(SecuredDouble(2.1).Ceil().Value(), 3.0);
}

TEST(SecuredDoubleTest, MaxMinClampReturnTheChosenOperandUnchanged) {
  // The keys serve as tags here: a and b are equal in value, and only the key tells which operand
  // came back. Results of arithmetic would carry the class key instead.
  SecuredDouble a(1, 3.0), b(2, 3.0), c(3, 7.0);
  EXPECT_EQ(SecuredDouble::Max(a, b).key, 2);  // equal: Max gives b
  EXPECT_EQ(SecuredDouble::Min(a, b).key, 1);  // equal: Min gives a
  EXPECT_EQ(SecuredDouble::Max(c, a).key, 3);
  EXPECT_EQ(SecuredDouble::Min(c, a).key, 1);
  // Clamping 7 to the range 3 to 3 returns the upper bound with key 2. Below, 1 gives the lower
  // bound with key 1, and 5 lies inside 3 to 7 and keeps its own key 4.
  EXPECT_EQ(SecuredDouble::Clamp(c, a, b).key, 2);
  EXPECT_EQ(SecuredDouble::Clamp(SecuredDouble(4, 1.0), a, c).key, 1);
  EXPECT_EQ(SecuredDouble::Clamp(SecuredDouble(4, 5.0), a, c).key, 4);
}

TEST(SecuredDoubleTest, RoundGoesHalfToEven) {
  struct Case {
    double in, out;
  };
  // The value just under 0.5 rules out adding a half and taking the floor, because that sum rounds
  // to 1. The literal 9007199254740993.0 has no double of its own and is already even when it
  // reaches Round.
  const Case cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2},   {-3.5, -4}, {2.7, 3},         {-2.7, -3},
                        {0.5, 0},   {1.5, 2},   {-0.5, -0.0}, {2.4999999999999996, 2}, {0.49999999999999994, 0},
                        {4503599627370495.5, 4503599627370496}, {9007199254740993.0, 9007199254740992},
                        {1e300, 1e300}};
  for (const Case& c : cases) EXPECT_EQ(SecuredDouble(c.in).Round().Value(), c.out) << c.in;
  EXPECT_TRUE(std::isinf(SecuredDouble(-kInf).Round().Value()));
  EXPECT_TRUE(std::isnan(SecuredDouble(kNaN).Round().Value()));
}

TEST(SecuredDoubleTest, FormattedStringTable) {
  struct Case {
    double value;
    const char* text;
  };
  // The value is divided by its unit and then rounded to two places: 1234567 / 1e6 is 1.234567,
  // shown as 1.23M. The largest double is about 1.7977e308, and over 1e306 that gives 179.77dz.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1K"},
      {1500, "1.5K"},
      {1234567, "1.23M"},
      {999999, "1000K"},  // the unit is chosen before rounding
      {-1500, "-1.5K"},
      {0.5, "0.5"},
      {1e15, "1aa"},
      {1e93, "1bb"},
      {2.675, "2.68"},  // 15 significant digits first, then half away from zero
      {1.005, "1.01"},
      {0.125, "0.13"},
      {999.995, "1000"},
      {-0.001, "0"},  // rounds to zero: no sign
      {-0.0, "0"},
      {0.004, "0"},
      {0.005, "0.01"},
      {2350000, "2.35M"},
      {7.1e15, "7.1aa"},
      {1e18, "1ab"},
      {1e90, "1az"},
      {1e168, "1cc"},
      {1e306, "1dz"},
      {std::numeric_limits<double>::max(), "179.77dz"},
      {123456789012.0, "123.46B"},
      {4.5e12, "4.5T"},
      {kInf, "Infinity or NaN"},
      {-kInf, "Infinity or NaN"},
      {kNaN, "Infinity or NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(SecuredDouble(c.value).FormattedString(), c.text) << c.value;
}

TEST(SecuredDoubleTest, RoundedStringAndPlainText) {
  EXPECT_EQ(SecuredDouble(2.5).RoundedString(), "3");  // display rounds half away from zero
  // Rounding happens after the division by the unit: 1499 becomes 1.499 and shows 1K, while 1500
  // becomes 1.5 and shows 2K.
  EXPECT_EQ(SecuredDouble(1499).RoundedString(), "1K");
  EXPECT_EQ(SecuredDouble(1500).RoundedString(), "2K");
  EXPECT_EQ(SecuredDouble(1.2345678901234567).ToString(), "1.23456789012346");
  EXPECT_EQ(SecuredDouble(1e15).ToString(), "1E+15");
  EXPECT_EQ(SecuredDouble(1500).ToString("F2"), "1500.00");
}

TEST(SecuredDoubleTest, LetterUnitTable) {
  // The exponent is three times the index. After five plain units, the second letter starts at the
  // first one, so the rows have 26, 25, 24 and 23 names: az at index 30 is followed by bb, not ba.
  // The last 17 run from ee to eu. Units from index 103 on start at 1e309, above the largest
  // double.
  const auto& units = SecuredDouble::Unit0::units();
  ASSERT_EQ(units.size(), 120u);
  struct Case {
    std::size_t index;
    int exponent;
    const char* name;
  };
  const Case cases[] = {{0, 0, ""},     {1, 3, "K"},     {2, 6, "M"},     {3, 9, "B"},     {4, 12, "T"},
                        {5, 15, "aa"},  {6, 18, "ab"},   {30, 90, "az"},  {31, 93, "bb"},  {55, 165, "bz"},
                        {56, 168, "cc"}, {80, 240, "dd"}, {102, 306, "dz"}, {103, 309, "ee"}, {119, 357, "eu"}};
  for (const Case& c : cases) {
    EXPECT_EQ(units[c.index].exponent, c.exponent) << c.index;
    EXPECT_EQ(units[c.index].name, c.name) << c.index;
  }
}

TEST(SecuredDoubleTest, ScientificUnitTable) {
  // From index 5 the exponent grows by one per entry instead of three, so it equals the index plus
  // 10: entry 298 is e308.
  const auto& units = SecuredDouble::Unit1::units();
  ASSERT_EQ(units.size(), 304u);
  EXPECT_EQ(units[4].name, "T");
  EXPECT_EQ(units[5].exponent, 15);
  EXPECT_EQ(units[5].name, "e15");
  EXPECT_EQ(units[6].name, "e16");
  EXPECT_EQ(units[298].exponent, 308);
  EXPECT_EQ(units[298].name, "e308");
}

TEST(SecuredDoubleTest, UnitChoiceOfSpecialValues) {
  using U0 = SecuredDouble::Unit0;
  using U1 = SecuredDouble::Unit1;
  struct Case {
    double value;
    const char* letters;
    const char* scientific;
  };
  // The choice goes by magnitude, so -5e16 gets the unit of 5e16, and sizes below one take an
  // empty name. Infinity has its own entry in the letter table but falls back to the zero unit in
  // the scientific one.
  const Case cases[] = {
      {0, "", ""},
      {-0.0, "", ""},
      {0.5, "", ""},
      {1e-300, "", ""},
      {4.9e-324, "", ""},
      {kInf, "(VeryBIG)", ""},
      {-kInf, "(VeryBIG)", ""},
      {kNaN, "", ""},
      {999, "", ""},
      {1e14, "T", "T"},
      {1e15, "aa", "e15"},
      {-5e16, "aa", "e16"},
      {1e300, "dx", "e300"},
      {std::numeric_limits<double>::max(), "dz", "e308"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U0::Find(c.value).name, c.letters) << c.value;
    EXPECT_EQ(U1::Find(c.value).name, c.scientific) << c.value;
  }
  // Addresses are compared because several units have an empty name, so the name cannot tell them
  // apart.
  EXPECT_EQ(&U0::Find(0), &U0::Zero());
  EXPECT_EQ(&U0::Find(kInf), &U0::Infinity());
  EXPECT_EQ(&U1::Find(kInf), &U1::Zero());
}

TEST(SecuredDoubleTest, SetUnitSwitchesTheDisplay) {
  KeyGuard guard;
  SecuredDouble::SetUnit(1);
  // The scientific table has an entry at exponent 20, giving 2.5e20. The letter table stops at
  // 1e18 for this value, which leaves 250 of unit ab.
  EXPECT_EQ(SecuredDouble(2.5e20).FormattedString(), "2.5e20");
  EXPECT_EQ(SecuredDouble(1500).FormattedString(), "1.5K");
  SecuredDouble::SetUnit(0);
  EXPECT_EQ(SecuredDouble(2.5e20).FormattedString(), "250ab");
}

TEST(SecuredDoubleTest, HashFollowsTheValue) {
  // Both zeros compare equal, so they must share a hash although their sign bits differ. The key
  // is left out for the same reason.
  EXPECT_EQ(SecuredDouble(0.0).GetHashCode(), 0);
  EXPECT_EQ(SecuredDouble(-0.0).GetHashCode(), 0);
  EXPECT_EQ(SecuredDouble(1, 12.5).GetHashCode(), SecuredDouble(2, 12.5).GetHashCode());
  const std::int64_t bits = std::bit_cast<std::int64_t>(1.5);
  // The hash folds the two 32-bit halves with XOR. The low half of 1.5 is zero, so the result is
  // its high half, 0x3FF80000.
  EXPECT_EQ(SecuredDouble(1.5).GetHashCode(),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32)));
}

}  // namespace
