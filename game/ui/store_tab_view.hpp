#pragma once
#include "game/ui/tab_mono_view.hpp"

namespace park {

// The shop's content view; its tab shows and hides its object, it adds nothing of its own.
class StoreTabView : public TabMonoView {
  JP_COMPONENT(StoreTabView)
 public:
  void Show() override {}
  void Dismiss() override {}
  void OnHide() override {}
};

}  // namespace park
