#pragma once
#include "engine/scene/component.hpp"

namespace park {

// Something a tab bar shows and hides: a tab, or the content view under it.
class TabMonoView : public engine::Component {
 public:
  virtual void Show() = 0;
  virtual void Dismiss() = 0;
  virtual void OnHide() = 0;
};

}  // namespace park
