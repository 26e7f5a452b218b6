/*
 * Registers the component and describes its two texts under their own field names.
 */
#include "game/meta/iosnotificationcontroller.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void Iosnotificationcontroller::Describe(engine::Fields& f) {
  f("name", name);
  f("body", body);
}

JP_REGISTER_COMPONENT(Iosnotificationcontroller);

}  // namespace park
