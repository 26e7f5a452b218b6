#include "engine/audio/audio.hpp"
namespace engine {
void AudioSystem::Tick(double) {}
}  // namespace engine
