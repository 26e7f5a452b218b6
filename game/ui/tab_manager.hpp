#pragma once
#include <string>
#include <vector>

#include "engine/scene/component.hpp"

namespace park {

class Tab;

// A tab bar: one tab open at a time. Whenever it is enabled every content view is hidden and the
// tab that was open (else the first) opens again.
class TabManager : public engine::Component {
  JP_COMPONENT(TabManager)
 public:
  std::vector<engine::Ref<Tab>> tabs;
  engine::Ref<Tab> currentTab;

  // Closes the open tab and opens the first whose id is exactly `id`; with none, nothing is open.
  void OpenTab(const std::string& id);

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
};

}  // namespace park
