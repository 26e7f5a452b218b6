/*
 * Registers the bill component and exposes its value as a described field.
 */
#include "game/stacks/money_value.hpp"

#include "engine/reflect/registry.hpp"

namespace park {

JP_REGISTER_COMPONENT(MoneyValue);

void MoneyValue::Describe(engine::Fields& f) { f("value", value); }

}  // namespace park
