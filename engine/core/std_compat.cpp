#include "engine/core/std_compat.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine::numtext {
namespace {
// Decimal digits and the power of ten of the first one: value = 0.d1d2d3... * 10^(exp + 1).
struct Digits {
  char d[24];
  int count = 0;
  int exp = 0;
};

// printf's %e with `precision` digits after the point, split into digits and exponent; true
// when that text reads back to `a`.
bool Format(double a, int precision, Digits& out) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision, a);
  const bool exact = std::strtod(buf, nullptr) == a;
  out.count = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') out.d[out.count++] = *p;
  out.exp = *p == 'e' ? std::atoi(p + 1) : 0;
  return exact;
}

// The fewest digits (at most 17) whose text reads back to exactly `a`.
void ShortestDigits(double a, Digits& out) {
  for (int precision = 0; precision < 17; ++precision)
    if (Format(a, precision, out)) break;
  while (out.count > 1 && out.d[out.count - 1] == '0') --out.count;
}

void AppendScientific(std::string& s, const Digits& g, int minFraction) {
  s += g.d[0];
  if (g.count > 1 || minFraction > 0) s += '.';
  s.append(g.d + 1, static_cast<std::size_t>(g.count - 1));
  for (int k = g.count - 1; k < minFraction; ++k) s += '0';
  s += 'e';
  s += g.exp < 0 ? '-' : '+';
  int e = g.exp < 0 ? -g.exp : g.exp;
  if (e < 10) s += '0';
  s += std::to_string(e);
}

void AppendFixed(std::string& s, double a, const Digits& g) {
  if (g.exp >= g.count - 1) {
    // A whole number: every text of this length reads back, and the library writes the exact one.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", a);
    s += buf;
  } else if (g.exp >= 0) {
    s.append(g.d, static_cast<std::size_t>(g.exp + 1));
    s += '.';
    s.append(g.d + g.exp + 1, static_cast<std::size_t>(g.count - g.exp - 1));
  } else {
    s += "0.";
    s.append(static_cast<std::size_t>(-g.exp - 1), '0');
    s.append(g.d, static_cast<std::size_t>(g.count));
  }
}

std::to_chars_result Emit(char* first, char* last, const std::string& s) {
  if (static_cast<std::size_t>(last - first) < s.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, s.data(), s.size());
  return {first + s.size(), std::errc()};
}

// Infinities, NaN and zeros read the same in both notations.
bool Special(double value, std::string& s, bool scientific) {
  if (std::isnan(value)) {
    s += std::signbit(value) ? "-nan" : "nan";
    return true;
  }
  if (std::isinf(value)) {
    s += value < 0 ? "-inf" : "inf";
    return true;
  }
  if (value == 0) {
    s += std::signbit(value) ? "-0" : "0";
    if (scientific) s += "e+00";
    return true;
  }
  return false;
}
}  // namespace

std::to_chars_result Shortest(char* first, char* last, double value) {
  std::string s;
  if (!Special(value, s, false)) {
    if (value < 0) s += '-';
    Digits g;
    ShortestDigits(std::fabs(value), g);
    std::string fixed, sci;
    AppendFixed(fixed, std::fabs(value), g);
    AppendScientific(sci, g, 0);
    s += fixed.size() <= sci.size() ? fixed : sci;
  }
  return Emit(first, last, s);
}

std::to_chars_result Scientific(char* first, char* last, double value, int precision) {
  std::string s;
  if (precision >= 0 && (value == 0 && !std::isnan(value))) {
    if (std::signbit(value)) s += '-';
    Digits g;
    g.d[0] = '0';
    g.count = 1;
    AppendScientific(s, g, precision);
  } else if (!Special(value, s, true)) {
    if (value < 0) s += '-';
    Digits g;
    if (precision < 0) {
      ShortestDigits(std::fabs(value), g);
      AppendScientific(s, g, 0);
    } else {
      char buf[400];
      std::snprintf(buf, sizeof buf, "%.*e", precision, std::fabs(value));
      s += buf;
    }
  }
  return Emit(first, last, s);
}

std::from_chars_result Parse(const char* first, const char* last, double& value) {
  // strtod reads more than from_chars does (space, '+', hex): cut the text to the longest
  // prefix of the decimal grammar first.
  const char* p = first;
  if (p < last && *p == '-') ++p;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto lower = [](char c) { return static_cast<char>(c | 0x20); };
  auto word = [&](const char* w) {
    std::size_t n = std::strlen(w);
    if (static_cast<std::size_t>(last - p) < n) return false;
    for (std::size_t k = 0; k < n; ++k)
      if (lower(p[k]) != w[k]) return false;
    return true;
  };
  const char* end = p;
  if (word("infinity")) end = p + 8;
  else if (word("inf")) end = p + 3;
  else if (word("nan")) end = p + 3;
  else {
    const char* q = p;
    bool digits = false;
    while (q < last && isDigit(*q)) ++q, digits = true;
    if (q < last && *q == '.') {
      ++q;
      while (q < last && isDigit(*q)) ++q, digits = true;
    }
    if (!digits) return {first, std::errc::invalid_argument};
    end = q;
    if (q < last && lower(*q) == 'e') {
      const char* r = q + 1;
      if (r < last && (*r == '+' || *r == '-')) ++r;
      if (r < last && isDigit(*r)) {
        while (r < last && isDigit(*r)) ++r;
        end = r;
      }
    }
  }
  if (end == p) return {first, std::errc::invalid_argument};
  std::string text(first, end);
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc()};
}
}  // namespace engine::numtext
