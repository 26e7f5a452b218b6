#pragma once
namespace engine {
// Audio output; headless by default (silent, keeps time, records plays).
class AudioSystem {
 public:
  void Tick(double dt);
};
}  // namespace engine
