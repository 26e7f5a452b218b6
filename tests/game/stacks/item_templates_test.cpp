/*
 * Loads the item templates and checks that each has a height and the two curves its moves follow,
 * with the values they must reach.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "game/stacks/sort_object.hpp"

namespace park {
namespace {

TEST(ItemTemplatesTest, EveryItemHasAHeightAndBothCurves) {
  engine::App app;
  for (const char* path : {"templates/items/box.json", "templates/items/chip.json", "templates/items/card.json",
                           "templates/items/money.json"}) {
    SCOPED_TRACE(path);
    std::string error;
    engine::SceneObject* templ = engine::Resources::LoadTemplate(path, &error);
    ASSERT_NE(templ, nullptr) << error;
    auto* item = templ->GetComponent<SortObject>();
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->height, 0);
    ASSERT_TRUE(item->acYUp && item->acYDown);
    const engine::EasingCurve& up = item->acYUp->curve;
    float peak = 0;
    // The peak is searched in 101 samples, since it need not lie on a key; the next checks put
    // about 1.3 at the middle and 1 at the end, so an item rises above its place and settles on
    // it.
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, up.Evaluate(i / 100.0f));
    EXPECT_NEAR(peak, 1.3f, 0.05f);
    EXPECT_NEAR(up.Evaluate(0.5f), 1.3f, 0.05f);
    EXPECT_FLOAT_EQ(up.Evaluate(1), 1);
    EXPECT_FLOAT_EQ(item->acYDown->curve.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(item->acYDown->curve.Evaluate(1), 1);
  }
}

}  // namespace
}  // namespace park
