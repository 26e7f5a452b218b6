#pragma once
// Reading numbers out of stored JSON without trusting their kind or range.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/reflect/fields.hpp"
#include "engine/reflect/json.hpp"

namespace park {

inline bool ReadInt64(const engine::Json& in, std::int64_t& out) {
  if (in.is_number_unsigned()) {
    const auto u = in.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(u);
    return true;
  }
  if (in.is_number_integer()) {
    out = in.get<std::int64_t>();
    return true;
  }
  return false;
}

// An integer token, or a whole floating-point number, within 32 bits.
inline bool ReadInt32(const engine::Json& in, std::int32_t& out) {
  std::int64_t v = 0;
  if (in.is_number_float()) {
    const double d = in.get<double>();
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<std::int32_t>::min() ||
        d > std::numeric_limits<std::int32_t>::max())
      return false;
    out = static_cast<std::int32_t>(d);
    return true;
  }
  if (!ReadInt64(in, v) || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace park
