/*
 * Registers the component holding a camera's post-processing profile for reflection.
 */
#include "engine/render/post_process_stack.hpp"

#include "engine/reflect/registry.hpp"

namespace engine {
JP_REGISTER_COMPONENT(PostProcessStack);
}  // namespace engine
