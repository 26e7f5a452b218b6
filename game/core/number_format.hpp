#pragma once
// Number texts in a fixed culture. Money labels, logs and debug dumps must read the same on
// every machine, so nothing here looks at the process locale.
#include <string>
#include <string_view>

namespace park {

// The culture a number is written in. Invariant() is what the game uses everywhere.
struct NumberFormat {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  std::string negativeSign = "-";
  std::string positiveInfinitySymbol = "Infinity";
  std::string negativeInfinitySymbol = "-Infinity";
  std::string nanSymbol = "NaN";

  static const NumberFormat& Invariant();
};

// Writes `value` with a format string:
// - standard: "G" / "G<n>" (general, 15 significant digits by default, exponent form when the
//   decimal exponent is at least the precision or below -4), "R" (shortest text that reads back
//   to the same double), "F<n>" (fixed, 2 decimals by default), "N<n>" (fixed with groups),
//   "E<n>" (scientific, 6 decimals by default); an empty format is "G";
// - custom patterns of '0' and '#' digit placeholders, one '.', ',' between integer placeholders
//   for groups of three, '%' (times 100), literals quoted with ' or " or escaped with '\', and
//   any other character copied as it stands. One section only (no ';').
// The value is first taken to 15 significant digits (custom and F/N/G) and then rounded half away
// from zero at the last shown digit; a negative value that rounds to zero shows no sign.
std::string FormatDouble(double value, std::string_view format = {},
                         const NumberFormat& culture = NumberFormat::Invariant());

// The general text ("G"): 1.5, 1E+15, 1E-05, 1.23456789012346.
std::string FormatGeneral(double value, const NumberFormat& culture = NumberFormat::Invariant());

}  // namespace park
