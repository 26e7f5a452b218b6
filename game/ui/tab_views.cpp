/*
 * Registers the three tab view types with the engine's component registry, one line each.
 */
#include "game/ui/character_tab_view.hpp"
#include "game/ui/page_tab_view.hpp"
#include "game/ui/store_tab_view.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

JP_REGISTER_COMPONENT(StoreTabView);
JP_REGISTER_COMPONENT(CharacterTabView);
JP_REGISTER_COMPONENT(PageTabView);

}  // namespace park
