/*
 * Evaluates keyframed curves by cubic Hermite interpolation over keys held in time order. The
 * segment is found by binary search, so the constructor and the asset's load hook sort, and AddKey
 * inserts in place; code that edits the public key list directly must call SortKeys before
 * evaluating. A curve that Problem objects to makes the asset's load hook return false.
 */
#include "engine/tween/easing_curve.hpp"

#include <algorithm>
#include <cmath>

#include "engine/reflect/registry.hpp"

namespace engine {

JP_REGISTER_ASSET(EasingCurveAsset);

namespace {
bool KeyBefore(const EasingKey& a, const EasingKey& b) { return a.time < b.time; }
}  // namespace

EasingCurve::EasingCurve(std::initializer_list<EasingKey> list) : keys(list) { SortKeys(); }

void EasingCurve::SortKeys() {
  // A curve that is already in order is left untouched (Describe also runs on curves being saved).
  if (!std::is_sorted(keys.begin(), keys.end(), KeyBefore)) std::stable_sort(keys.begin(), keys.end(), KeyBefore);
}

void EasingCurve::AddKey(const EasingKey& key) {
  // Lands after keys of equal time, as the stable sort would place it.
  auto at = std::upper_bound(keys.begin(), keys.end(), key, KeyBefore);
  keys.insert(at, key);
}

float EasingCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (!(t > keys.front().time)) return keys.front().value;  // NaN reads as the start
  // Past these two tests t lies strictly inside the key range, so the search finds a key that has
  // another before it.
  if (t >= keys.back().time) return keys.back().value;
  // First key later than t; the segment is [hi - 1, hi].
  auto hiIt = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const EasingKey& k) { return x < k.time; });
  const EasingKey& b = *hiIt;
  const EasingKey& a = *(hiIt - 1);
  float span = b.time - a.time;
  if (!(span > 0.0f)) return b.value;
  float s = (t - a.time) / span;
  float s2 = s * s;
  float s3 = s2 * s;
  // Hermite weights; span converts slopes per unit of time to slopes per segment. Keys (0, 0, out
  // 3) and (0.6, 1.4, in 0) at t = 0.3 give s = 0.5 and 0.125 * 0.6 * 3 + 0.5 * 1.4 = 0.925.
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

std::string EasingCurve::Problem() const {
  if (keys.empty()) return "an easing curve needs at least one key";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const EasingKey& k = keys[i];
    if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inTangent) || !std::isfinite(k.outTangent))
      return "easing curve key " + std::to_string(i) + " holds a number that is not finite";
  }
  return {};
}

bool EasingCurveAsset::OnLoaded(std::string& err) {
  curve.SortKeys();
  err = curve.Problem();
  return err.empty();
}

}  // namespace engine
