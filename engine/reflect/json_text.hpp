#pragma once
// Reading JSON text that may come from outside the program (a save, an import, a content file).
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "engine/reflect/json_fwd.hpp"

namespace engine {

// Deeper than any record or content file the game writes, shallow enough that every walk over
// a value (copies, dumps, loaders) stays far from the end of the stack.
inline constexpr int kJsonMaxDepth = 512;

// Parses `text` into `out`, keeping member order. Members are placed through a hash index, so
// an object with very many members reads in linear time; a repeated member name keeps its
// first place and its last value. False with `err` set (and `out` untouched) when the text is
// longer than `maxBytes`, nests arrays and objects deeper than kJsonMaxDepth, or is not JSON
// ("parse error at line 1, column 5: ...").
bool ParseJson(std::string_view text, Json& out, std::string& err,
               std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace engine
