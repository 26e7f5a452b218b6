#include "engine/tween/tween.hpp"
namespace engine {
void TweenManager::Tick(double) {}
}  // namespace engine
