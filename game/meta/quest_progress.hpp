#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/fields.hpp"
#include "game/core/json_writer.hpp"

namespace park {

// An achievement's stored state.
struct QuestProgress {
  std::int32_t Progress = 0;
  std::int32_t Level = 1;

  void WriteJson(JsonWriter& w) const;
  bool ReadJson(const engine::Json& j, const std::string& path, std::vector<std::string>& problems);
};

}  // namespace park
