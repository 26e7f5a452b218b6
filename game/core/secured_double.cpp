/*
 * Gives masked amounts their display units, rounding, re-keying, hashing, text and JSON form.
 * Calculations unmask through Value(), work on the plain double and build a new amount under the
 * current staticKey. For display, a Find picks a unit by decimal exponent and ToString divides by
 * that unit's power of ten. Key and masked pattern are stored together, since neither gives the
 * amount alone, and reading checks both before the target changes.
 */
#include "game/core/secured_double.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/core/random.hpp"
#include "engine/reflect/json.hpp"
#include "game/core/json_read.hpp"
#include "game/core/json_writer.hpp"

namespace park {

namespace {

using Unit = SecuredDouble::Unit;

// Both tables start with these five. Each exponent is three times its index, which both Find
// methods rely on when they index by n / 3.
std::vector<Unit> FirstUnits() {
  return {{0, ""}, {3, "K"}, {6, "M"}, {9, "B"}, {12, "T"}};
}

const Unit& ZeroUnit() {
  static const Unit zero{0, ""};
  return zero;
}

// Exponent 0 means division by 1, so the number is shown at full length before this suffix.
const Unit& InfinityUnit() {
  static const Unit infinity{0, "(VeryBIG)"};
  return infinity;
}

// 10^e for the exponents of the unit tables, each the double nearest to the power.
double PowerOfTen(std::int32_t e) {
  // Built once by parsing "1e0" to "1e308", the last power of ten a finite double can hold; pow
  // may miss the nearest double by a bit.
  static const std::array<double, 309> table = [] {
    std::array<double, 309> t{};
    for (int k = 0; k < 309; ++k) {
      std::string text = "1e";
      text += std::to_string(k);
      std::from_chars(text.data(), text.data() + text.size(), t[static_cast<std::size_t>(k)]);
    }
    return t;
  }();
  if (e >= 0 && e < 309) return table[static_cast<std::size_t>(e)];
  return std::pow(10.0, e);
}

}  // namespace

// ---- units -----------------------------------------------------------------------------------

const std::vector<Unit>& SecuredDouble::Unit0::units() {
  static const std::vector<Unit> table = [] {
    std::vector<Unit> t = FirstUnits();
    // aa..az, bb..bz, cc..cz, ...: the second letter never comes before the first.
    for (char first = 'a'; first <= 'z' && t.size() < 120; ++first)
      for (char second = first; second <= 'z' && t.size() < 120; ++second) {
        // Continues the index rule: "aa" lands at index 5 with exponent 15, and "bb" at index 31
        // with exponent 93.
        auto index = static_cast<std::int32_t>(t.size());
        t.push_back({3 * index, std::string{first, second}});
      }
    return t;
  }();
  return table;
}

const Unit& SecuredDouble::Unit0::Zero() { return ZeroUnit(); }
const Unit& SecuredDouble::Unit0::Infinity() { return InfinityUnit(); }

const Unit& SecuredDouble::Unit0::Find(double value) {
  // The decimal exponent saturates: 0 counts as the most negative one (no suffix), an infinity
  // as the largest one (beyond the table). NaN has no exponent and takes no suffix.
  const double a = std::fabs(value);
  if (std::isnan(a) || a == 0) return Zero();
  if (std::isinf(a)) return Infinity();
  const auto n = static_cast<std::int64_t>(std::floor(std::log10(a)));
  // 2,500,000 has n = 6, so q = 2 picks "M". Division truncates toward zero, so 0.05 with n = -2
  // gives q = 0 and takes the first unit, which has no suffix; from n = -3 down q is negative and
  // must not reach the table.
  const std::int64_t q = n / 3;
  if (3 * q < 0) return Zero();
  const auto& table = units();
  // A finite double has n of at most 308, so q stays at 102 or below, inside the 120 units.
  if (q >= static_cast<std::int64_t>(table.size())) return Infinity();
  return table[static_cast<std::size_t>(q)];
}

const std::vector<Unit>& SecuredDouble::Unit1::units() {
  static const std::vector<Unit> table = [] {
    std::vector<Unit> t = FirstUnits();
    // From index 5 on there is a unit for each single exponent, equal to the index plus 10; Find
    // subtracts the same 10.
    for (std::int32_t i = 5; i < 304; ++i) {
      std::string name = "e";
      name += std::to_string(i + 10);
      t.push_back({i + 10, std::move(name)});
    }
    return t;
  }();
  return table;
}

const Unit& SecuredDouble::Unit1::Zero() { return ZeroUnit(); }
const Unit& SecuredDouble::Unit1::Infinity() { return InfinityUnit(); }

const Unit& SecuredDouble::Unit1::Find(double value) {
  const double a = std::fabs(value);
  if (std::isnan(a)) return Zero();
  const double n = std::floor(std::log10(a));  // -inf for 0, +inf for an infinity
  const auto& table = units();
  // Below 10^15 the letter units apply, one for every three exponents, so q is at most 4.
  if (n < 15) {
    if (std::isinf(n)) return Zero();  // 0: the most negative exponent
    const std::int64_t q = static_cast<std::int64_t>(n) / 3;
    if (3 * q < 0) return Zero();
    return table[static_cast<std::size_t>(q)];
  }
  if (std::isinf(n)) return Zero();
  // The bound is 304 + 5 = 309, while the largest finite double has n = 308 and lands at index
  // 298. An amount of 2.5e20 has n = 20 and takes index 10, "e20".
  if (n >= static_cast<double>(table.size() + 5)) return Infinity();
  return table[static_cast<std::size_t>(n) - 10];
}

// ---- arithmetic ------------------------------------------------------------------------------

SecuredDouble SecuredDouble::Floor() const { return SecuredDouble(std::floor(Value())); }
SecuredDouble SecuredDouble::Ceiling() const { return SecuredDouble(std::ceil(Value())); }
SecuredDouble SecuredDouble::Pow(double p) const { return SecuredDouble(std::pow(Value(), p)); }

SecuredDouble SecuredDouble::Round() const {
  const double v = Value();
  double r = std::floor(v);
  const double fraction = v - r;  // exact for every double below 2^52; 0 above
  // 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3 and becomes 4. For -2.5 the floor
  // is -3, whose remainder is -1, so it becomes -2; testing for != 0 rather than == 1 covers that
  // sign.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  return SecuredDouble(r);
}

void SecuredDouble::ApplyNewKey(std::int64_t k) {
  // One XOR takes the old key off and puts k on, so the plain number does not appear in between.
  // The key field must change after this line, which still needs the old one.
  masked = std::bit_cast<double>(std::bit_cast<std::int64_t>(masked) ^ key ^ k);
  key = k;
}

std::int64_t SecuredDouble::RandomKey() {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    // Each draw fills one byte, lowest first; the mask keeps it from spilling into the next.
    const auto byte = static_cast<std::uint64_t>(engine::Random::Value() * 255.0f);
    bits |= (byte & 0xFF) << (8 * i);
  }
  return static_cast<std::int64_t>(bits);
}

// Hashes the unmasked value, so amounts that compare equal hash alike even under different keys.
// The upper half of the bits is folded into the lower by XOR.
std::int32_t SecuredDouble::GetHashCode() const {
  const double v = Value();
  if (v == 0) return 0;  // 0 and -0 are equal, so they hash alike
  std::int64_t bits = std::bit_cast<std::int64_t>(v);
  if (std::isnan(v)) bits = 0x7FF8000000000000;  // every NaN alike
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
}

// ---- text ------------------------------------------------------------------------------------

std::string SecuredDouble::ToString(const Unit& unit, std::string_view format) const {
  const double v = Value();
  if (!std::isfinite(v)) return "Infinity or NaN";
  // 1500 with the unit "K" is divided by 10^3 and shown as 1.5K.
  std::string text = FormatDouble(v / PowerOfTen(unit.exponent), format);
  text += unit.name;
  return text;
}

// ---- stored form -----------------------------------------------------------------------------

void SecuredDouble::WriteJson(JsonWriter& out) const {
  out.BeginObject();
  out.Key("key");
  out.Int(key);
  out.Key("masked");
  out.Double(masked);
  out.EndObject();
}


bool SecuredDouble::ReadJson(const engine::Json& in) {
  if (!in.is_object()) return false;
  auto k = in.find("key");
  auto m = in.find("masked");
  if (k == in.end() || m == in.end() || !m->is_number()) return false;
  // Filled apart from *this, so a failure at any check leaves the amount as it was.
  SecuredDouble read;
  if (!ReadInt64(*k, read.key)) return false;
  read.masked = m->get<double>();
  // A finite masked number can still unmask to an infinity or NaN under its key, so the result is
  // tested too.
  if (!std::isfinite(read.Value())) return false;
  *this = read;
  return true;
}

}  // namespace park

void engine::FieldTraits<park::SecuredDouble>::Save(const park::SecuredDouble& v, Json& out, SaveContext&) {
  out = Json::object();
  out["key"] = v.key;
  out["masked"] = v.masked;
}

bool engine::FieldTraits<park::SecuredDouble>::Load(park::SecuredDouble& v, const Json& in, LoadContext&,
                                                   std::string& err) {
  if (in.is_number()) {
    const double d = in.get<double>();
    if (!std::isfinite(d)) {
      err = "an amount must be a finite number";
      return false;
    }
    // A plain number is masked here with the staticKey in force at load time.
    v = park::SecuredDouble(d);
    return true;
  }
  if (in.is_object()) {
    // ReadJson ignores extra members, so a misspelt name has to be caught here, where the error
    // can quote it.
    for (auto& [name, value] : in.items())
      if (name != "key" && name != "masked") {
        err = std::string("unknown member \"") + name + "\" in an amount";
        return false;
      }
    if (v.ReadJson(in)) return true;
    err = "an amount in stored form needs an integer \"key\" and a \"masked\" number that unmask to a finite amount";
    return false;
  }
  err = std::string("expected an amount (a number or {\"key\", \"masked\"}), got ") + in.type_name();
  return false;
}
