/*
 * Turns doubles into text by way of decimal digits and a scale, so rounding and scaling act on
 * decimal digits instead of binary fractions. FormatDouble settles NaN and the infinities, then
 * picks a writer: an empty format is general, a letter with at most two digits is standard, and
 * anything else is a custom pattern. The writers get their digits from ToDigits; Fixed, Scientific
 * and Custom also cut them with RoundDigits before laying them out. Separators and the number's
 * sign come from the NumberFormat passed in.
 */
#include "game/core/number_format.hpp"

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/core/std_compat.hpp"

namespace park {

const NumberFormat& NumberFormat::Invariant() {
  static const NumberFormat invariant;
  return invariant;
}

namespace {

// A non-negative decimal 0.d0 d1 d2 ... x 10^scale; no digits at all means zero.
struct Digits {
  // Holds at most 17 digits, since callers keep the precision within kMaxPrecision. 123.45 is
  // stored as 12345 with scale 3.
  char d[24];
  int count = 0;
  int scale = 0;
  bool negative = false;
};

constexpr int kMaxPrecision = 17;  // beyond 17 digits a double has nothing more to say

// precision 0: the shortest digits that read back to the same double.
void ToDigits(double value, int precision, Digits& out) {
  // Negative zero sets this flag too, with no digits; the writers print a sign only when there are
  // digits.
  out.negative = std::signbit(value);
  out.count = 0;
  out.scale = 0;
  const double a = std::fabs(value);
  if (a == 0) return;
  char buf[48];
  std::to_chars_result r = precision > 0
                               ? std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision - 1)
                               : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  const char* p = buf;
  while (p < r.ptr && *p != 'e') {
    if (*p != '.') out.d[out.count++] = *p;
    ++p;
  }
  int exponent = 0;
  if (p < r.ptr) {
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    while (p < r.ptr) exponent = exponent * 10 + (*p++ - '0');
    if (negativeExponent) exponent = -exponent;
  }
  // to_chars puts one digit before the point while scale counts from 0.ddd, hence the extra one:
  // 1234.5 is 1.2345e+03 and gets scale 4. Trailing zeros then go, so count is the number of
  // significant digits.
  out.scale = exponent + 1;
  while (out.count > 0 && out.d[out.count - 1] == '0') --out.count;
}

// Keeps the digits before position `pos` (counted from the first digit), rounding half away from
// zero on the next one. A result of zero loses its sign.
void RoundDigits(Digits& n, int pos) {
  // A negative pos leaves i at 0 and fails the test below, so a value far under the last shown
  // digit becomes zero.
  int i = 0;
  while (i < pos && i < n.count) ++i;
  if (i == pos && i < n.count && n.d[i] >= '5') {
    while (i > 0 && n.d[i - 1] == '9') --i;
    // Nines passed over by the carry become trailing zeros and are dropped. When all kept digits
    // were nines, the number grows by one place: 9.96 to one decimal has digits 996, ends as the
    // single digit 1 with scale 2, and prints 10.0.
    if (i > 0) {
      n.d[i - 1]++;
    } else {
      n.scale++;
      n.d[0] = '1';
      i = 1;
    }
  } else {
    while (i > 0 && n.d[i - 1] == '0') --i;
  }
  if (i == 0) {
    n.scale = 0;
    n.negative = false;
  }
  n.count = i;
}

void AppendExponent(std::string& out, int exponent, char letter, int minDigits) {
  out += letter;
  out += exponent < 0 ? '-' : '+';
  unsigned e = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  char buf[12];
  auto r = std::to_chars(buf, buf + sizeof buf, e);
  for (int pad = minDigits - static_cast<int>(r.ptr - buf); pad > 0; --pad) out += '0';
  out.append(buf, r.ptr);
}

std::string General(double value, int precision, bool shortest, const NumberFormat& nf) {
  Digits n;
  ToDigits(value, shortest ? 0 : precision, n);
  int threshold = precision;
  // Shortest text of 16 or 17 digits needs the wider limit to stay out of exponent form:
  // 1234567890123456 has scale 16 and is written in full, while 1E+15, a single digit with the
  // same scale, is not.
  if (shortest) threshold = n.count <= 15 ? 15 : kMaxPrecision;
  std::string out;
  if (n.count == 0) return "0";
  if (n.negative) out += nf.negativeSign;
  int digPos = n.scale;
  bool scientific = false;
  // Scale is the decimal exponent plus one, so 0.0001 (scale -3) stays as it is and 0.00001 (scale
  // -4) becomes 1E-05.
  if (digPos > threshold || digPos < -3) {
    digPos = 1;
    scientific = true;
  }
  int di = 0;
  if (digPos > 0) {
    do {
      out += di < n.count ? n.d[di++] : '0';
    } while (--digPos > 0);
  } else {
    out += '0';
  }
  if (di < n.count || digPos < 0) {
    out += nf.decimalSeparator;
    for (; digPos < 0; ++digPos) out += '0';
    while (di < n.count) out += n.d[di++];
  }
  if (scientific) AppendExponent(out, n.scale - 1, 'E', 2);
  return out;
}

std::string Fixed(double value, int decimals, bool groups, const NumberFormat& nf) {
  Digits n;
  ToDigits(value, 15, n);
  // The kept digits are the integer ones plus the decimals. 1234.565 with two decimals has scale
  // 4, so position 6 holds the final 5 and the result is 1234.57.
  if (n.count > 0) RoundDigits(n, n.scale + decimals);
  std::string out;
  if (n.negative && n.count > 0) out += nf.negativeSign;
  int di = 0;
  if (n.scale > 0) {
    for (int digPos = n.scale; digPos > 0; --digPos) {
      out += di < n.count ? n.d[di++] : '0';
      // digPos - 1 integer digits are still to come, so the separator falls where that is a
      // multiple of three, and not after the last digit.
      if (groups && digPos > 1 && (digPos - 1) % 3 == 0) out += nf.groupSeparator;
    }
  } else {
    out += '0';
  }
  if (decimals > 0) {
    out += nf.decimalSeparator;
    int written = 0;
    // A negative scale means zeros between the point and the first digit: 0.05 has scale -1 and
    // gets one, never more than the decimals asked for.
    for (int z = n.scale; z < 0 && written < decimals; ++z, ++written) out += '0';
    for (; written < decimals; ++written) out += di < n.count ? n.d[di++] : '0';
  }
  return out;
}

std::string Scientific(double value, int decimals, char letter, const NumberFormat& nf) {
  Digits n;
  ToDigits(value, 15, n);
  if (n.count > 0) RoundDigits(n, decimals + 1);
  std::string out;
  if (n.negative && n.count > 0) out += nf.negativeSign;
  int di = 0;
  out += di < n.count ? n.d[di++] : '0';
  if (decimals > 0) {
    out += nf.decimalSeparator;
    for (int k = 0; k < decimals; ++k) out += di < n.count ? n.d[di++] : '0';
  }
  // Zero has scale 0, which would otherwise print as exponent -1.
  AppendExponent(out, n.count > 0 ? n.scale - 1 : 0, letter, 3);
  return out;
}

std::string Custom(double value, std::string_view fmt, const NumberFormat& nf) {
  // The first pass only measures the pattern: how many placeholders it has, where the point falls
  // among them, and the first and last '0'. The second pass writes, and both must skip quoted and
  // escaped characters alike, or a literal 0 would count as a placeholder.
  int digitCount = 0;
  int decimalPos = -1;
  int firstDigit = INT_MAX;
  int lastDigit = 0;
  int scaleAdjust = 0;
  int thousandPos = -1;
  int thousandCount = 0;
  bool thousandSeps = false;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    const char ch = fmt[i];
    switch (ch) {
      case '#':
        digitCount++;
        break;
      case '0':
        if (firstDigit == INT_MAX) firstDigit = digitCount;
        digitCount++;
        lastDigit = digitCount;
        break;
      case '.':
        if (decimalPos < 0) decimalPos = digitCount;
        break;
      case ',':
        if (digitCount > 0 && decimalPos < 0) {
          if (thousandPos >= 0) {
            // Commas side by side add up, so "0,," divides by a million. A comma at a later
            // position shows that the earlier one was a group mark.
            if (thousandPos == digitCount) {
              thousandCount++;
              break;
            }
            thousandSeps = true;
          }
          thousandPos = digitCount;
          thousandCount = 1;
        }
        break;
      case '%':
        scaleAdjust += 2;
        break;
      case '\'':
      case '"':
        for (++i; i < fmt.size() && fmt[i] != ch;) ++i;
        break;
      case '\\':
        ++i;
        break;
      default:
        break;
    }
  }
  if (decimalPos < 0) decimalPos = digitCount;
  if (thousandPos >= 0) {
    if (thousandPos == decimalPos) scaleAdjust -= thousandCount * 3;  // "0," divides by 1000
    else thousandSeps = true;
  }

  Digits n;
  ToDigits(value, 15, n);
  if (n.count > 0) {
    // Percent and trailing commas move only the scale, with no multiplication to add binary error.
    // 0.125 with "0%" goes from scale 0 to 2, keeps two digits and rounds to 13%.
    n.scale += scaleAdjust;
    RoundDigits(n, n.scale + digitCount - decimalPos);
  }
  // From here positions count down to 1 at the units digit and 0 at the first decimal. For
  // "#,##0.00" the bounds become 1 and -2, which makes 5 print as 5.00.
  firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
  lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
  int digPos = n.scale > decimalPos ? n.scale : decimalPos;
  // Positive: integer digits that outnumber their placeholders. Negative: placeholders to pass
  // before the first digit, as with 0.05 in "0.00", where two of them print zeros.
  int adjust = n.scale - decimalPos;

  std::string out;
  if (n.negative && n.count > 0) out += nf.negativeSign;
  int di = 0;
  bool decimalWritten = false;
  auto group = [&] {
    if (thousandSeps && digPos > 1 && (digPos - 1) % 3 == 0) out += nf.groupSeparator;
  };
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    const char ch = fmt[i];
    if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
      // Integer digits beyond the placeholders go before the first one.
      while (adjust > 0) {
        out += di < n.count ? n.d[di++] : '0';
        group();
        digPos--;
        adjust--;
      }
    }
    switch (ch) {
      case '#':
      case '0': {
        char c;
        if (adjust < 0) {
          adjust++;
          c = digPos <= firstDigit ? '0' : '\0';
        } else {
          c = di < n.count ? n.d[di++] : (digPos > lastDigit ? '0' : '\0');
        }
        if (c != '\0') {
          out += c;
          group();
        }
        digPos--;
        break;
      }
      case '.':
        if (digPos != 0 || decimalWritten) break;
        // The point appears only if a '0' follows it or digits remain: "0.##" writes 5 as "5" and
        // 5.5 as "5.5".
        if (lastDigit < 0 || (decimalPos < digitCount && di < n.count)) {
          out += nf.decimalSeparator;
          decimalWritten = true;
        }
        break;
      case ',':
        break;
      case '%':
        out += '%';
        break;
      case '\'':
      case '"':
        for (++i; i < fmt.size() && fmt[i] != ch; ++i) out += fmt[i];
        break;
      case '\\':
        if (i + 1 < fmt.size()) out += fmt[++i];
        break;
      default:
        out += ch;
        break;
    }
  }
  return out;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "X", "X0" .. "X99": a standard format; `precision` is -1 when no digits follow the letter.
bool ParseStandard(std::string_view fmt, char& letter, int& precision) {
  if (fmt.empty() || fmt.size() > 3 || !IsLetter(fmt[0])) return false;
  precision = -1;
  if (fmt.size() > 1) {
    precision = 0;
    for (std::size_t i = 1; i < fmt.size(); ++i) {
      // Text such as "kg" fails here and is treated as a custom pattern.
      if (fmt[i] < '0' || fmt[i] > '9') return false;
      precision = precision * 10 + (fmt[i] - '0');
    }
  }
  letter = fmt[0];
  return true;
}

}  // namespace

std::string FormatDouble(double value, std::string_view format, const NumberFormat& nf) {
  // These must go first: to_chars spells them as words, which ToDigits would copy as if they were
  // digits.
  if (std::isnan(value)) return nf.nanSymbol;
  if (std::isinf(value)) return value > 0 ? nf.positiveInfinitySymbol : nf.negativeInfinitySymbol;
  if (format.empty()) return General(value, 15, false, nf);
  char letter = 0;
  int precision = -1;
  if (!ParseStandard(format, letter, precision)) return Custom(value, format, nf);
  switch (letter) {
    case 'F':
    case 'f':
      return Fixed(value, precision < 0 ? 2 : precision, false, nf);
    case 'N':
    case 'n':
      return Fixed(value, precision < 0 ? 2 : precision, true, nf);
    case 'E':
    case 'e':
      return Scientific(value, precision < 0 ? 6 : precision, letter, nf);
    case 'R':
    case 'r':
      return General(value, 15, true, nf);
    default:  // 'G' and letters this writer does not know
      // The cap also keeps the digits within the Digits buffer.
      return General(value, precision <= 0 ? 15 : (precision > kMaxPrecision ? kMaxPrecision : precision), false, nf);
  }
}

std::string FormatGeneral(double value, const NumberFormat& culture) { return FormatDouble(value, {}, culture); }

}  // namespace park
