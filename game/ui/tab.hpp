#pragma once
#include <string>

#include "game/ui/tab_mono_view.hpp"

namespace park {

class TabManager;

// One tab of a tab bar: showing it shows its content view.
class Tab : public TabMonoView {
  JP_COMPONENT(Tab)
 public:
  std::string id;
  engine::Ref<TabMonoView> tabView;
  engine::Ref<TabManager> tabManager;

  virtual void SetUp(TabManager* manager);
  // Asks the manager to open this tab (bound to the tab's button).
  virtual void OnClick();
  void Show() override;
  void Dismiss() override;
  void OnHide() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace park
