#pragma once
// A keyframed easing curve authored in content: normalised time in, progress out. A curve that
// rises above 1 and comes back to 1 makes a thrown item overshoot upwards and drop onto its place.
//
//   "acYUp": { "keys": [ { "time": 0, "value": 0, "outTangent": 3 },
//                        { "time": 0.6, "value": 1.4 },
//                        { "time": 1, "value": 1, "inTangent": -1 } ] }
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/reflect/asset.hpp"
#include "engine/reflect/fields.hpp"

namespace engine {

// Tangents are slopes (value per unit of time) on either side of the key.
struct EasingKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  void Describe(Fields& f) {
    f("time", time);
    f("value", value);
    f("inTangent", inTangent);
    f("outTangent", outTangent);
  }
  friend bool operator==(const EasingKey&, const EasingKey&) = default;
};

class EasingCurve {
 public:
  EasingCurve() = default;
  EasingCurve(std::initializer_list<EasingKey> list);

  // Kept in time order (see Describe).
  std::vector<EasingKey> keys;

  // Cubic Hermite between the keys around `t`; the first key's value before it, the last key's
  // value after it; 0 for a curve without keys.
  float Evaluate(float t) const;
  void AddKey(const EasingKey& key);
  bool Empty() const { return keys.empty(); }
  // Puts the keys in time order (keys of equal time keep their order).
  void SortKeys();
  // Empty when the curve can be evaluated; otherwise why not (no keys, a non-finite number).
  std::string Problem() const;

  // Describe is also the load hook of a curve written inline in content: keys arrive in file
  // order, so they are put in time order right after they are read.
  void Describe(Fields& f) {
    f("keys", keys);
    SortKeys();
  }
};

// A curve kept as its own content file, so templates can share it by path:
//   { "type": "EasingCurveAsset", "keys": [ ... ] }
class EasingCurveAsset : public Asset {
  JP_ASSET(EasingCurveAsset)
 public:
  EasingCurve curve;
  void Describe(Fields& f) override { f("keys", curve.keys); }
  bool OnLoaded(std::string& err) override;
};

}  // namespace engine
