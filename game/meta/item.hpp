#pragma once
#include <any>
#include <cstdint>

#include "engine/scene/component.hpp"

namespace park {

class View;

// One entry of a generated list.
class Item : public engine::Component {
 public:
  engine::Ref<View> view;
  std::int32_t index = 0;  // position in the view's list

  // Remembers the view and takes the next position in it.
  virtual void UpdateUI(View* owner, const std::any& data);

 protected:
  void DescribeItem(engine::Fields& f);
};

}  // namespace park
