#pragma once
#include "engine/scene/component.hpp"
#include "game/core/secured_double.hpp"

namespace park {

// A money bill's worth. A machine writes its pay-out share into every bill it moves onto its
// pile; the pile adds it to the balance when a character collects the bill.
class MoneyValue : public engine::Component {
  JP_COMPONENT(MoneyValue)
 public:
  SecuredDouble value;

  void Describe(engine::Fields& f) override;
};

}  // namespace park
