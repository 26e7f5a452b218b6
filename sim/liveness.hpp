#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/math.hpp"
#include "engine/reflect/fields.hpp"

namespace engine {
class Scene;
}

namespace park {

// The longest time one character stood still while it had somewhere to go.
struct StillSpell {
  double seconds = 0;
  std::string who;          // the character's object name and its number among its kind
  engine::Vec3 where{0};    // where it stood
  double fromMinute = -1;   // game minute the spell began; -1: nobody was ever still
  engine::Json ToJson() const;
};

struct LivenessFigures {
  StillSpell employees;
  StillSpell visitors;
  engine::Json ToJson() const;
};

// Watches the park's employees and visitors. A character counts as still while its agent has a
// destination it has not reached (the movers' arrival test fails) and it does not move; waiting
// where it arrived (at a machine for goods, at an output for items, home for a free machine) is
// not being still.
class LivenessWatch {
 public:
  // Below this speed (units per second) a character is not walking.
  static constexpr float kStillSpeed = 0.05f;

  // Looks at every active employee and visitor; `gameSeconds` is the scene's game time.
  void Sample(const engine::Scene& scene, double gameSeconds);
  const LivenessFigures& Figures() const { return figures_; }

 private:
  struct Spell {
    double since = -1;
    engine::Vec3 where{0};
  };
  std::unordered_map<std::uint64_t, Spell> spells_;
  LivenessFigures figures_;
};

}  // namespace park
