#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/json_fwd.hpp"
#include "game/core/json_writer.hpp"

namespace park {

// An achievement's stored state.
struct QuestProgress {
  std::int32_t Progress = 0;
  std::int32_t Level = 1;

  // The store writes the members in this order.
  template <class F>
  void Describe(F& f) {
    f("Progress", Progress);
    f("Level", Level);
  }
  void WriteJson(JsonWriter& w) const;
  bool ReadJson(const engine::Json& j, const std::string& path, std::vector<std::string>& problems);
};

}  // namespace park
