/*
 * Registers Manager as a component; its lifecycle methods are empty defaults in the header.
 */
#include "game/core/manager.hpp"

#include "engine/reflect/registry.hpp"

namespace park {
JP_REGISTER_COMPONENT(Manager);
}  // namespace park
