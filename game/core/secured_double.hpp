#pragma once
// Every money amount of the game. The number never sits in memory or in the save in plain form:
// an amount keeps a 64-bit key and the number's bit pattern XOR that key.
#include "engine/core/std_compat.hpp"
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/reflect/fields.hpp"
#include "game/core/number_format.hpp"

namespace park {

class JsonWriter;

class SecuredDouble {
 public:
  // Reinterprets the same eight bytes as a double or as a signed 64-bit integer.
  struct Union {
    double d = 0;
    std::int64_t l = 0;
    static Union FromDouble(double value) { return {value, std::bit_cast<std::int64_t>(value)}; }
    static Union FromLong(std::int64_t value) { return {std::bit_cast<double>(value), value}; }
  };

  // A display unit: the amount is shown divided by 10^exponent, followed by `name`.
  struct Unit {
    std::int32_t exponent = 0;
    std::string name;
  };
  using UnitFinder = const Unit& (*)(double value);

  // Letter suffixes: K, M, B, T, then aa, ab, ... (120 units).
  struct Unit0 {
    static const std::vector<Unit>& units();
    static const Unit& Zero();
    static const Unit& Infinity();
    static const Unit& Find(double value);
  };
  // Scientific suffixes from 10^15 on: e15, e16, ... e308 (304 units).
  struct Unit1 {
    static const std::vector<Unit>& units();
    static const Unit& Zero();
    static const Unit& Infinity();
    static const Unit& Find(double value);
  };

  // Sign bit and exponent bits are zero, so masking a finite amount always gives a finite
  // pattern that JSON can write.
  static constexpr std::int64_t kInitialKey = 0x000B5E3A9C4D17F3;

  inline static std::int64_t staticKey = kInitialKey;
  inline static UnitFinder unitFinder = &Unit0::Find;

  std::int64_t key = 0;
  double masked = 0;

  constexpr SecuredDouble() = default;
  SecuredDouble(double value) : key(staticKey), masked(Mask(value, staticKey)) {}  // NOLINT: implicit by design
  SecuredDouble(std::int64_t withKey, double value) : key(withKey), masked(Mask(value, withKey)) {}

  double Value() const { return Mask(masked, key); }
  operator double() const { return Value(); }  // NOLINT: amounts read as numbers

  SecuredDouble Floor() const;
  SecuredDouble Ceiling() const;
  SecuredDouble Ceil() const { return Ceiling(); }
  // Whole number, halves to the even neighbour.
  SecuredDouble Round() const;
  SecuredDouble Pow(double p) const;

  // Same value under key k.
  void ApplyNewKey(std::int64_t k);

  static SecuredDouble Max(SecuredDouble a, SecuredDouble b) { return a > b ? a : b; }
  static SecuredDouble Min(SecuredDouble a, SecuredDouble b) { return a > b ? b : a; }
  static SecuredDouble Clamp(SecuredDouble value, SecuredDouble min, SecuredDouble max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
  }
  // 0 keeps the current key.
  static void SetNewKey(std::int64_t k) {
    if (k != 0) staticKey = k;
  }
  static std::int64_t RandomKey();
  // Non-zero: scientific units; zero: letter units.
  static void SetUnit(int u) { unitFinder = u != 0 ? &Unit1::Find : &Unit0::Find; }

  const Unit& FindUnit() const { return unitFinder(Value()); }
  std::string ToString(const Unit& unit, std::string_view format) const;
  // 1.5K, 2.35M, 7.1aa
  std::string FormattedString() const { return ToString(FindUnit(), "0.##"); }
  std::string RoundedString() const { return ToString(FindUnit(), "0."); }
  std::string ToString() const { return FormatDouble(Value()); }
  std::string ToString(std::string_view format) const { return FormatDouble(Value(), format); }
  std::string ToString(const NumberFormat& provider) const { return FormatDouble(Value(), {}, provider); }
  std::string ToString(std::string_view format, const NumberFormat& provider) const {
    return FormatDouble(Value(), format, provider);
  }
  std::int32_t GetHashCode() const;

  // Stored form {"key":K,"masked":M}.
  void WriteJson(JsonWriter& out) const;
  // False (and nothing changed) unless `in` is that form with an integer key and a masked
  // pattern that unmasks to a finite amount.
  bool ReadJson(const engine::Json& in);

  friend SecuredDouble operator+(SecuredDouble a, SecuredDouble b) { return SecuredDouble(a.Value() + b.Value()); }
  friend SecuredDouble operator-(SecuredDouble a, SecuredDouble b) { return SecuredDouble(a.Value() - b.Value()); }
  friend SecuredDouble operator*(SecuredDouble a, SecuredDouble b) { return SecuredDouble(a.Value() * b.Value()); }
  friend SecuredDouble operator/(SecuredDouble a, SecuredDouble b) { return SecuredDouble(a.Value() / b.Value()); }
  friend bool operator>(SecuredDouble a, SecuredDouble b) { return a.Value() > b.Value(); }
  friend bool operator>=(SecuredDouble a, SecuredDouble b) { return a.Value() >= b.Value(); }
  friend bool operator<(SecuredDouble a, SecuredDouble b) { return a.Value() < b.Value(); }
  friend bool operator<=(SecuredDouble a, SecuredDouble b) { return a.Value() <= b.Value(); }
  // Equal in value whatever the keys.
  friend bool operator==(SecuredDouble a, SecuredDouble b) { return a.Value() == b.Value(); }

  // Mixed with plain numbers (int, double, ...): exact-match templates keep `amount + 1`
  // from being ambiguous with the built-in operators reached through the double conversion.
#define JP_SECURED_MIXED(op, R)                                                               \
  template <class T>                                                                          \
    requires std::is_arithmetic_v<T>                                                          \
  friend R operator op(SecuredDouble a, T b) { return R(a.Value() op static_cast<double>(b)); } \
  template <class T>                                                                          \
    requires std::is_arithmetic_v<T>                                                          \
  friend R operator op(T a, SecuredDouble b) { return R(static_cast<double>(a) op b.Value()); }
  JP_SECURED_MIXED(+, SecuredDouble)
  JP_SECURED_MIXED(-, SecuredDouble)
  JP_SECURED_MIXED(*, SecuredDouble)
  JP_SECURED_MIXED(/, SecuredDouble)
  JP_SECURED_MIXED(>, bool)
  JP_SECURED_MIXED(>=, bool)
  JP_SECURED_MIXED(<, bool)
  JP_SECURED_MIXED(<=, bool)
  JP_SECURED_MIXED(==, bool)
#undef JP_SECURED_MIXED

 private:
  static double Mask(double value, std::int64_t k) {
    return std::bit_cast<double>(std::bit_cast<std::int64_t>(value) ^ k);
  }
};

}  // namespace park

// Content writes an amount as a plain number (masked with the current key when loaded) or in the
// stored form {"key":K,"masked":M}; it is saved in the stored form.
template <>
struct engine::FieldTraits<park::SecuredDouble> {
  static constexpr const char* kind = "amount";
  static void Save(const park::SecuredDouble& v, Json& out, SaveContext&);
  static bool Load(park::SecuredDouble& v, const Json& in, LoadContext&, std::string& err);
  static void Copy(park::SecuredDouble& d, const park::SecuredDouble& s, CopyContext&) { d = s; }
};

template <>
struct std::hash<park::SecuredDouble> {
  std::size_t operator()(const park::SecuredDouble& v) const noexcept {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(v.GetHashCode()));
  }
};
