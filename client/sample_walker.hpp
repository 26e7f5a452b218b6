#pragma once
#include <string>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class AnimationController;
class Camera;
}  // namespace engine

namespace client {

// The sample scene's character: walks to the point of the ground under the finger (or mouse)
// while it is held, wanders between `wanderPoints` when nobody steers, carries a box when told
// (ToggleCarry, wired to a button), and drives its animation controller like the game's movers
// ("State", "Idle_Blend", "Move_Blend"). A camera given in `followCamera` keeps its offset to it.
class SampleWalker : public engine::Component {
  JP_COMPONENT(SampleWalker)
 public:
  float speed = 3.0f;
  float turnSpeed = 720.0f;  // degrees per second
  std::vector<engine::Vec3> wanderPoints;
  float wanderDelay = 1.5f;  // seconds without steering before wandering
  bool carrying = false;
  engine::Ref<engine::SceneObject> carried;  // shown while carrying
  engine::Ref<engine::Camera> followCamera;
  float followRate = 4.0f;

  void Describe(engine::Fields& f) override {
    f("speed", speed);
    f("turnSpeed", turnSpeed);
    f("wanderPoints", wanderPoints);
    f("wanderDelay", wanderDelay);
    f("carrying", carrying);
    f("carried", carried);
    f("followCamera", followCamera);
    f("followRate", followRate);
    f.Action("ToggleCarry", &SampleWalker::ToggleCarry);
  }

  void ToggleCarry();
  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;

 private:
  engine::AnimationController* Controller() const;
  engine::Vec3 cameraOffset_{0, 0, 0};
  bool hasOffset_ = false;
  float idle_ = 0;
  std::size_t wanderIndex_ = 0;
};

// Scrolls the main texture of its mesh renderer (a conveyor belt): the picture comes from a
// sprite by name and moves by `velocity` texture widths per second through the "_MainTex"
// texture offset of the renderer's own material.
class SampleTextureScroll : public engine::Component {
  JP_COMPONENT(SampleTextureScroll)
 public:
  std::string spriteName;
  engine::Vec2 velocity{0, 0.5f};
  engine::Vec2 tiling{1, 1};

  void Describe(engine::Fields& f) override {
    f("spriteName", spriteName);
    f("velocity", velocity);
    f("tiling", tiling);
  }
  void OnStart() override;
  void OnFrame() override;
};

}  // namespace client
