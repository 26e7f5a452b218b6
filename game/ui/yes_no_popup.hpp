#pragma once
#include <functional>
#include <string>

#include "game/ui/mono_frame.hpp"

namespace engine {
class Label;
class SceneObject;
}  // namespace engine

namespace park {

// A confirmation: a title and optional yes and no buttons, each running its action and closing.
class YesNoPopup : public MonoFrame {
  JP_COMPONENT(YesNoPopup)
 public:
  engine::Ref<engine::SceneObject> buttonYes;
  engine::Ref<engine::SceneObject> buttonNo;
  std::function<void()> actionYes;
  std::function<void()> actionNo;
  engine::Ref<engine::Label> title;
  engine::Ref<engine::Label> yesText;

  // A button shows only when its text is given; the no button keeps its own label.
  void SetContent(const std::string& yesLabel, const std::string& noLabel, const std::string& titleText,
                  std::function<void()> onYes, std::function<void()> onNo);
  void Yes();
  void No();
  // Dismisses, then forgets both actions.
  void OnCloseButtonClicked() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace park
