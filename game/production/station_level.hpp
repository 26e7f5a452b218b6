#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

// The entry of a station body's level table for `level`. A level beyond the table reads the top
// entry (and one below 0 the first), with a warning logged once per body through `warned`; an
// empty table gives null, also warned once.
template <class Entry>
const Entry* StationLevelEntry(const std::vector<Entry>& table, std::int32_t level, const engine::SceneObject& body,
                               const char* kind, bool& warned) {
  const auto count = static_cast<std::int32_t>(table.size());
  const bool outside = count == 0 || level < 0 || level >= count;
  if (outside && !warned) {
    warned = true;
    const std::string where = std::string("[") + kind + "] " + body.Path();
    if (count == 0)
      engine::Log::Warning(where + " has no level table: its level is not applied");
    else
      engine::Log::Warning(where + ": level " + std::to_string(level) + " lies outside the table of " +
                           std::to_string(count) + " entries; the " + (level < 0 ? "first" : "top") +
                           " entry is used");
  }
  if (count == 0) return nullptr;
  if (level < 0) return &table.front();
  if (level >= count) return &table.back();
  return &table[static_cast<std::size_t>(level)];
}

}  // namespace park
