// The number texts of the web build's library fallbacks must be the desktop library's: saves,
// reports and labels are written with them and read back on either build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/core/std_compat.hpp"

namespace {
using engine::numtext::Parse;
using engine::numtext::Scientific;
using engine::numtext::Shortest;

// to_chars writes no terminating zero, so the length of the text is the distance from buf to
// r.ptr. The check is an EXPECT because gtest's ASSERT can't be used in a function that returns a
// value.
std::string Text(std::to_chars_result r, const char* buf) {
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, static_cast<std::size_t>(r.ptr - buf));
}

// The longest shortest form, such as -1.7976931348623157e+308, takes 24 characters, so 64 leave
// room to spare.
std::string ShortestText(double v) {
  char buf[64];
  return Text(Shortest(buf, buf + sizeof buf, v), buf);
}

// A precision of -1 asks for the shortest digits that read back to the same value; 2 asks for two
// digits after the point.
std::string ScientificText(double v, int precision) {
  char buf[400];
  return Text(Scientific(buf, buf + sizeof buf, v, precision), buf);
}

// What the desktop library writes, kept as text so the web build is held to the same.
struct Case {
  double value;
  // Plain or exponent form, whichever is shorter, with plain winning a tie: 0.001 stays plain at 5
  // characters against 5 for 1e-03, while 0.0001 needs 6 and so becomes 1e-04.
  const char* shortest;
  const char* scientific;    // shortest digits
  // Rounded from the exact binary value, not from the shortest digits: the double nearest 9.995
  // lies just below it, so the text is 9.99e+00 and not 1.00e+01.
  const char* scientific2;   // two digits after the point
};
const Case kCases[] = {
    {0.0, "0", "0e+00", "0.00e+00"},
    {-0.0, "-0", "-0e+00", "-0.00e+00"},
    {1.0, "1", "1e+00", "1.00e+00"},
    {-2.5, "-2.5", "-2.5e+00", "-2.50e+00"},
    {0.1, "0.1", "1e-01", "1.00e-01"},
    {100.0, "100", "1e+02", "1.00e+02"},
    {1234.5, "1234.5", "1.2345e+03", "1.23e+03"},
    {0.0001, "1e-04", "1e-04", "1.00e-04"},
    {0.001, "0.001", "1e-03", "1.00e-03"},
    {1e20, "1e+20", "1e+20", "1.00e+20"},
    {123456789012.0, "123456789012", "1.23456789012e+11", "1.23e+11"},
    {1e15, "1e+15", "1e+15", "1.00e+15"},
    {2.35e6, "2350000", "2.35e+06", "2.35e+06"},
    {1.0 / 3.0, "0.3333333333333333", "3.333333333333333e-01", "3.33e-01"},
    {5e-324, "5e-324", "5e-324", "4.94e-324"},
    {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e+308", "1.80e+308"},
    {123.456, "123.456", "1.23456e+02", "1.23e+02"},
    {9.995, "9.995", "9.995e+00", "9.99e+00"},
    {std::numeric_limits<double>::infinity(), "inf", "inf", "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf", "-inf", "-inf"},
};

TEST(StdCompatTest, NumberTextsMatchTheDesktopLibrary) {
  for (const Case& c : kCases) {
    EXPECT_EQ(ShortestText(c.value), c.shortest) << c.shortest;
    EXPECT_EQ(ScientificText(c.value, -1), c.scientific) << c.shortest;
    EXPECT_EQ(ScientificText(c.value, 2), c.scientific2) << c.shortest;
    // The library in use (the fallback itself on the web build) writes the same.
    char buf[400];
    // A row that fails here but passes above means that the table and the library disagree, not
    // the fallback.
    EXPECT_EQ(Text(std::to_chars(buf, buf + sizeof buf, c.value), buf), c.shortest);
    EXPECT_EQ(Text(std::to_chars(buf, buf + sizeof buf, c.value, std::chars_format::scientific, 2), buf), c.scientific2);
  }
}

TEST(StdCompatTest, RandomDoublesWriteAsTheLibraryDoesAndReadBack) {
  // The fixed seed draws the same values on each run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 5000; ++i) {
    // Random bit patterns reach every exponent; the second half stays near money amounts.
    double v = i % 2 ? std::bit_cast<double>(rng()) : static_cast<double>(rng() % 100000000) / 100.0;
    // About 1 pattern in 2048 has all exponent bits set and is infinity or NaN; the text of a NaN
    // need not keep its payload bits, so it could not pass the comparison below.
    if (!std::isfinite(v)) continue;
    const std::string text = ShortestText(v);
    double back = 0;
    auto r = Parse(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << text;
    EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
    // Bits are compared because == would accept 0.0 for -0.0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << text;
#ifndef JP_STD_COMPAT
    char buf[64];
    auto lib = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(text, std::string(buf, lib.ptr));
    auto libSci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    ASSERT_EQ(ScientificText(v, -1), std::string(buf, libSci.ptr));
#endif
  }
}

TEST(StdCompatTest, ParseReadsWhatFromCharsReads) {
  struct P {
    const char* text;
    std::errc ec;
    std::size_t used;
    // Both outputs start at 99, so a row with 99 demands that a failed parse leaves the output as
    // it was.
    double value;
  };
  // Reading stops at the first character that cannot extend the number: "1e" uses 1 because an
  // exponent needs digits, and "0x10" reads just the 0. An overflowing number is still consumed
  // whole, 5 characters for 1e999.
  const P cases[] = {
      {"12.5", std::errc(), 4, 12.5},
      {"-3e2x", std::errc(), 4, -300},
      {"1e", std::errc(), 1, 1},
      {".5", std::errc(), 2, 0.5},
      {"0x10", std::errc(), 1, 0},
      {"inf", std::errc(), 3, std::numeric_limits<double>::infinity()},
      {" 1", std::errc::invalid_argument, 0, 99},
      {"+1", std::errc::invalid_argument, 0, 99},
      {"", std::errc::invalid_argument, 0, 99},
      {"-", std::errc::invalid_argument, 0, 99},
      {"1e999", std::errc::result_out_of_range, 5, 99},
  };
  for (const P& c : cases) {
    const std::string s = c.text;
    double v = 99, lib = 99;
    auto r = Parse(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(r.ec, c.ec) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(r.ptr - s.data()), c.used) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    auto lr = std::from_chars(s.data(), s.data() + s.size(), lib);
    EXPECT_EQ(lr.ec, r.ec) << c.text;
    EXPECT_EQ(lr.ptr, r.ptr) << c.text;
    EXPECT_EQ(lib, v) << c.text;
  }
}
}  // namespace
