#pragma once
#include <string>
#include <vector>

#include "engine/reflect/asset.hpp"

namespace engine {

struct PhysicsLayerName {
  int index = 0;
  std::string name;
  void Describe(Fields& f) {
    f("index", index);
    f("name", name);
  }
};

// Two layers, by name, whose colliders never meet (a name may appear twice: the layer then
// does not meet itself).
struct PhysicsLayerPair {
  std::string a;
  std::string b;
  void Describe(Fields& f) {
    f("a", a);
    f("b", b);
  }
};

// The park's physics setup as content: layer names, the layer pairs that do not meet (every
// other pair meets) and the gravity vector. PhysicsWorld::ApplySettings puts it in force.
//   { "type": "PhysicsSettings",
//     "layers": [{"index": 8, "name": "Player"}, {"index": 9, "name": "Visitor"}],
//     "nonMeetingPairs": [{"a": "Player", "b": "Visitor"}],
//     "gravity": [0, -9.81, 0] }
class PhysicsSettings : public Asset {
  JP_ASSET(PhysicsSettings)
 public:
  static constexpr int kLayerCount = 32;

  std::vector<PhysicsLayerName> layers;
  std::vector<PhysicsLayerPair> nonMeetingPairs;
  Vec3 gravity{0, -9.81f, 0};

  void Describe(Fields& f) override {
    f("layers", layers);
    f("nonMeetingPairs", nonMeetingPairs);
    f("gravity", gravity);
  }
  bool OnLoaded(std::string& err) override { return Validate(err); }
  // Indices within 0..31, names non-empty and unique, pairs naming known layers (layer 0 is
  // "Default" unless renamed), a finite gravity.
  bool Validate(std::string& err) const;
  // The layer a name stands for here, or -1.
  int IndexOf(const std::string& name) const;
};

}  // namespace engine
