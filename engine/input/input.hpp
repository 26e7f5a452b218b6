#pragma once
namespace engine {
// Per-frame input state, sampled at the start of each frame from an input source.
class Input {
 public:
  void BeginFrame(double time);
};
}  // namespace engine
