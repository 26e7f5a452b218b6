/*
 * Registers the tutorial's step list as an asset type with the engine's reflection registry.
 */
#include "game/meta/training_data.hpp"

#include "engine/reflect/registry.hpp"

namespace park {

JP_REGISTER_ASSET(TrainingData);

}  // namespace park
