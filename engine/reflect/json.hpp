#pragma once
// The JSON value type with everything it can do, for the source files that read or build values.
#include <nlohmann/json.hpp>

#include "engine/reflect/json_fwd.hpp"
