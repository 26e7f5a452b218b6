#pragma once
#include "game/ui/tab_mono_view.hpp"

namespace park {

// A plain page under a tab: the tab shows and hides its object; what the page holds (switches,
// a table that reloads when it appears) takes care of itself.
class PageTabView : public TabMonoView {
  JP_COMPONENT(PageTabView)
 public:
  void Show() override {}
  void Dismiss() override {}
  void OnHide() override {}
};

}  // namespace park
