/*
 * Registers textures, and the sprites that show rectangles of them, as assets.
 */
#include "engine/render/sprite.hpp"

#include "engine/reflect/registry.hpp"

namespace engine {
JP_REGISTER_ASSET(Texture);
JP_REGISTER_ASSET(Sprite);
}  // namespace engine
