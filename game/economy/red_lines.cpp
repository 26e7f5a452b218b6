/*
 * Passes an area's set id to the manager, which checks the range and does the switching.
 */
#include "game/economy/red_lines.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "game/economy/red_lines_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(RedLines);

void RedLines::Describe(engine::Fields& f) { f("id", id); }

void RedLines::RedLinesEnable() {
  if (RedLinesManager* manager = RedLinesManager::Instance()) {
    manager->SetRedLines(id);
    return;
  }
  // Shared by all RedLines objects, so a park without a manager warns once, not once per area.
  static bool reported = false;
  if (!reported) {
    reported = true;
    engine::Log::Warning("[RedLines] No RedLinesManager in the park: an area's red lines were not shown");
  }
}

}  // namespace park
