#pragma once
#include "game/ui/tab_mono_view.hpp"

namespace park {

// The character content view; its tab shows and hides its object, it adds nothing of its own.
class CharacterTabView : public TabMonoView {
  JP_COMPONENT(CharacterTabView)
 public:
  void Show() override {}
  void Dismiss() override {}
  void OnHide() override {}
};

}  // namespace park
