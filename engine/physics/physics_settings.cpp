/*
 * Checks physics settings and resolves layer names to indices. Validate goes through the layers,
 * then the pairs, then gravity, and stops at the first problem with a message in err. It looks
 * pair names up with IndexOf, which PhysicsWorld::ApplySettings uses as well, so a pair accepted
 * here resolves to the same layers there.
 */
#include "engine/physics/physics_settings.hpp"

#include <cmath>

#include "engine/reflect/registry.hpp"

namespace engine {

int PhysicsSettings::IndexOf(const std::string& name) const {
  for (const PhysicsLayerName& l : layers)
    if (l.name == name) return l.index;
  // Layer 0 answers to "Default" without being listed, but an entry for index 0 replaces that
  // name.
  if (name == "Default") {
    for (const PhysicsLayerName& l : layers)
      if (l.index == 0) return -1;  // layer 0 was renamed
    return 0;
  }
  return -1;
}

namespace {
// Appends pieces in order (plain appends: concatenating onto a literal trips a false -Wrestrict
// in GCC 12 at -O3).
template <class... Parts>
std::string Text(const Parts&... parts) {
  std::string out;
  (out.append(parts), ...);
  return out;
}
}  // namespace

bool PhysicsSettings::Validate(std::string& err) const {
  const std::string last = std::to_string(kLayerCount - 1);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const PhysicsLayerName& l = layers[i];
    const std::string where = Text("layers[", std::to_string(i), "]");
    const std::string index = std::to_string(l.index);
    if (l.index < 0 || l.index >= kLayerCount) {
      err = Text(where, ": index ", index, " is outside 0..", last);
      return false;
    }
    if (l.name.empty()) {
      err = Text(where, ": the name is empty");
      return false;
    }
    // Comparing with earlier entries alone is enough, and the message points at the later of two
    // duplicates.
    for (std::size_t j = 0; j < i; ++j) {
      if (layers[j].index == l.index) {
        err = Text(where, ": layer ", index, " is named twice");
        return false;
      }
      if (layers[j].name == l.name) {
        err = Text(where, ": the name \"", l.name, "\" is used twice");
        return false;
      }
    }
  }
  for (std::size_t i = 0; i < nonMeetingPairs.size(); ++i) {
    // The layers passed their checks above, so a name that is found gives an index in range.
    for (const std::string* n : {&nonMeetingPairs[i].a, &nonMeetingPairs[i].b})
      if (IndexOf(*n) < 0) {
        err = Text("nonMeetingPairs[", std::to_string(i), "]: no layer is named \"", *n, "\"");
        return false;
      }
  }
  // A NaN or infinite gravity would spread into velocities and positions.
  if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
    err = "gravity is not a finite vector";
    return false;
  }
  return true;
}

JP_REGISTER_ASSET(PhysicsSettings);

}  // namespace engine
