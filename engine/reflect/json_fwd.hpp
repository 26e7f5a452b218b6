#pragma once
// The JSON value type by name only. Headers that merely pass values along include this; the
// library's full header costs every file that includes it about two seconds of compiling, so
// only the source files that read or build values include "engine/reflect/json.hpp".
#include <nlohmann/json_fwd.hpp>

namespace engine {

// Objects keep the order their members were written in: content and saves read as written.
using Json = nlohmann::ordered_json;

}  // namespace engine
