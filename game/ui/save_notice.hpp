#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace engine {
class Label;
class SceneObject;
}

namespace park {

// The HUD's warning while the store cannot commit (a full disk, a folder that became
// unwritable): the player learns that progress is not being kept before quitting, not after.
// It sits on an object that stays active and shows or hides `notice`.
class SaveNotice : public engine::Component {
  JP_COMPONENT(SaveNotice)
 public:
  engine::Ref<engine::SceneObject> notice;
  engine::Ref<engine::Label> text;
  std::string message = "Progress is not being saved";

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

  // What the notice reads for a failed save's reason.
  std::string Text(const std::string& reason) const;

 private:
  void Refresh();
  bool shown_ = false;
  std::string shownReason_;
};

}  // namespace park
