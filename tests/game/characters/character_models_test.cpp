// The park's character models as content ships them: each is a posed rig, and what hangs on it
// follows its body.
#include <gtest/gtest.h>

#include "engine/anim/animation_controller.hpp"
#include "engine/engine.hpp"
#include "engine/render/character_rig.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/characters/random_hat.hpp"

namespace {

TEST(CharacterModelTest, EachModelIsARigAndEverythingDrawnOnItHangsOnItsBody) {
  struct Case {
    const char* path;
    // Which anchors the rig must have and whether the model wears hats. Both directions are
    // checked, so an anchor or a hat chooser that turns up where the flag is false fails as well.
    bool head, chest, hats;
  };
  const Case cases[] = {
      {"templates/models/player_model.json", true, false, false},
      {"templates/characters/visitor_model_0.json", true, false, true},
      {"templates/characters/visitor_model_1.json", true, false, true},
      {"templates/characters/visitor_model_2.json", true, false, true},
      {"templates/characters/visitor_model_3.json", true, false, true},
      {"templates/characters/employee_model.json", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new app for each model, so no objects of the previous case are in the scene.
    engine::App app;
    std::string error;
    engine::SceneObject* templ = engine::Resources::LoadTemplate(c.path, &error);
    ASSERT_NE(templ, nullptr) << error;
    engine::SceneObject* model = app.scene().Instantiate(*templ);
    auto* rig = model->GetComponent<engine::CharacterRig>();
    ASSERT_NE(rig, nullptr);
    // The lookup goes upwards from the rig, so a controller that sits below the rig does not
    // count.
    EXPECT_NE(rig->sceneObject()->GetComponentInParent<engine::AnimationController>(), nullptr) << "nothing would move the rig";
    EXPECT_EQ(rig->head.Get() != nullptr, c.head);
    EXPECT_EQ(rig->chest.Get() != nullptr, c.chest);

    // Before anything poses it (headless, or the first frame) an anchor sits on the standing body.
    const engine::RigState standing;
    // The rig frames are unscaled, while the anchors hold scaled local positions. Column 3 of a
    // frame is its translation, and it must be multiplied by the draw scale before the two can be
    // compared.
    const float s = rig->DrawScale();
    if (engine::Transform* head = rig->head.Get()) {
      EXPECT_LT(glm::length(head->localPosition() - engine::Vec3(engine::RigHeadFrame(standing)[3]) * s), 1e-4f);
    }
    if (engine::Transform* chest = rig->chest.Get()) {
      EXPECT_LT(glm::length(chest->localPosition() - engine::Vec3(engine::RigChestFrame(standing)[3]) * s), 1e-4f);
    }

    // A mesh outside the anchors would stand still while the body walks.
    for (engine::MeshRenderer* mr : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
      const engine::Transform& t = mr->sceneObject()->transform();
      // A rig may have just one of the two anchors, so each is tested for null before it is used
      // as a parent.
      const bool onBody = (rig->head && t.IsChildOf(rig->head.Get())) || (rig->chest && t.IsChildOf(rig->chest.Get()));
      EXPECT_TRUE(onBody) << mr->sceneObject()->name << " does not follow the body";
    }

    auto* hats = model->GetComponent<park::RandomHat>();
    ASSERT_EQ(hats != nullptr, c.hats);
    if (!hats) continue;
    ASSERT_FALSE(hats->hats.empty());
    // Which hat shows is left to chance, so the test counts the visible ones and asks for exactly
    // one.
    int shown = 0;
    for (const auto& hat : hats->hats) {
      ASSERT_TRUE(hat) << "a hat path does not resolve";
      EXPECT_TRUE(hat->transform().IsChildOf(rig->head.Get()));
      shown += hat->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
  }
}

}  // namespace
