#include "engine/input/input.hpp"
namespace engine {
void Input::BeginFrame(double) {}
}  // namespace engine
