#pragma once
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/rect.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class RectLayout;
class SceneObject;
}  // namespace engine

namespace park {

// Shows the player where to go. During the tutorial the goal is the current step's marker;
// afterwards it is the cheapest purchase the balance covers, marked by `hint`, except while the
// player carries something (busy delivering). When the goal is off the screen, or under a HUD
// panel, `arrow` stands at the edge of the free part of the screen and points at it.
class Guide : public engine::Component {
  JP_COMPONENT(Guide)
 public:
  // The edge arrow: a rectangle on a screen canvas whose up axis is the pointing direction.
  engine::Ref<engine::RectLayout> arrow;
  // The world marker of the post-tutorial hint.
  engine::Ref<engine::SceneObject> hint;
  // Pixels at the default density kept free between the arrow (or a visible goal) and the
  // screen edge or a panel.
  float margin = 12;

  void Describe(engine::Fields& f) override;
  // Only the picture shows the guide: frames nobody sees skip it, the next drawn one refreshes.
  void OnLateFrame() override;
  // Chooses the goal, moves the hint and places the arrow for the camera and panels as they
  // stand now.
  void Refresh();

  // The object the player is guided to now; null when there is none.
  engine::SceneObject* Goal() const { return goal_.Get(); }
  // Where the goal stands on the screen (pixels); meaningful only with a goal.
  engine::Vec2 GoalScreenPoint() const { return goalScreen_; }
  // The goal is on screen and clear of every panel.
  bool GoalVisible() const { return goalVisible_; }
  bool ArrowShown() const;
  // The arrow's screen rectangle (pixels), when shown.
  engine::Rect ArrowScreenRect() const;

  // The cheapest pad still to pay for whose price the balance covers: its spend trigger.
  engine::SceneObject* NextAffordablePurchase() const;

 private:
  engine::SceneObject* ChooseGoal() const;
  bool PlayerCarries() const;
  // The player's object, kept between frames: looking it up by name walks the whole scene.
  engine::SceneObject* Player() const;
  void PlaceArrow(const std::vector<engine::Rect>& panels, float pad);
  engine::Ref<engine::SceneObject> goal_;
  mutable engine::Ref<engine::SceneObject> player_;
  engine::Vec2 goalScreen_{0};
  bool goalVisible_ = false;
  engine::Rect arrowRect_;
};

}  // namespace park
