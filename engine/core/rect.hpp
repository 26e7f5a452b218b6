#pragma once
#include <algorithm>

#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned rectangle: x, y is the lower-left corner (y grows upwards, like screen pixels
// and layout space).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Rect() = default;
  Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect MinMax(const Vec2& min, const Vec2& max) { return Rect(min.x, min.y, max.x - min.x, max.y - min.y); }

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return Vec2(x, y); }
  Vec2 max() const { return Vec2(x + width, y + height); }
  Vec2 size() const { return Vec2(width, height); }
  Vec2 center() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
  // Edges count as inside, so a tap on the border of a button still hits it.
  bool Contains(const Vec2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool Overlaps(const Rect& o) const { return o.xMax() >= x && o.x <= xMax() && o.yMax() >= y && o.y <= yMax(); }
  Rect Intersection(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
  }
  friend bool operator==(const Rect&, const Rect&) = default;

  // A template, so that the engine's bottom folder needs none of the field machinery above it.
  template <class F>
  void Describe(F& f) {
    f("x", x);
    f("y", y);
    f("width", width);
    f("height", height);
  }
};

}  // namespace engine
