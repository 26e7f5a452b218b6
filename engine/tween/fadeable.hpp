#pragma once
namespace engine {
// Anything whose opacity a tween can animate (labels, images, sprite renderers).
class Fadeable {
 public:
  virtual ~Fadeable() = default;
  virtual float GetOpacity() const = 0;
  virtual void SetOpacity(float opacity) = 0;
};
}  // namespace engine
