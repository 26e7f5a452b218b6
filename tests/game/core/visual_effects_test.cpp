// Motion for the picture: it plays only when frames are shown, always settles exactly at rest,
// and never moves what play reads.
#include "game/core/visual_effects.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particles.hpp"
#include "game/economy/pad_fill_ring.hpp"
#include "game/stacks/bill_flight.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {
namespace {

using engine::Vec3;

// Each test runs once with a renderer and once without, on the same expectations wherever the two
// must agree. Where they differ, the expected value is chosen by shown.
struct VisualMotionTest : ::testing::TestWithParam<bool> {
  engine::App app;
  engine::Scene& scene = app.scene();
  // The parameter: whether a renderer is attached.
  bool shown = GetParam();
  VisualMotionTest() {
    // An empty callback is enough to count as a renderer; nothing is drawn. It has to be set
    // before the test body creates its objects and starts any motion.
    if (shown) app.onRender = [] {};
  }
  // Turns a duration into frames at 60 a second, rounded up, with two spare so that a motion has
  // surely ended: 1.0 second gives 62.
  static int Frames(double seconds) { return static_cast<int>(std::ceil(seconds * 60)) + 2; }
};

TEST_P(VisualMotionTest, AnItemThatLandsOnAStackSquashesAndReturnsToItsRestScale) {
  auto* root = scene.CreateObject("Stack");
  auto* slot = root->AddComponent<SortSlot>();
  slot->sortManagers.emplace_back(scene.CreateObject("A", &root->transform())->AddComponent<SortManager>());
  auto* obj = scene.CreateObject("Item");
  obj->transform().SetPosition(Vec3(3, 0, 3));
  // A rest scale other than 1 shows that the squash returns to the item's own scale and not to a
  // fixed one.
  obj->transform().SetLocalScale(Vec3(2));
  auto* item = obj->AddComponent<SortObject>();
  slot->AddObject(item);
  // Both start at the rest scale, so a run without any squash leaves them at exactly 2.
  float lowest = 2, widest = 2;
  for (int i = 0; i < Frames(1.0 + SortObject::kSquashTime); ++i) {
    app.RunFrames(1);
    lowest = std::min(lowest, obj->transform().localScale().y);
    widest = std::max(widest, obj->transform().localScale().x);
  }
  EXPECT_EQ(obj->transform().localScale(), Vec3(2));
  if (shown) {
    // Against a rest scale of 2, the item must lose over a fifth of its height and gain over a
    // tenth of its width.
    EXPECT_LT(lowest, 1.6f);
    EXPECT_GT(widest, 2.2f);
  } else {
    EXPECT_EQ(lowest, 2.0f);  // headless runs never squash
  }

  // Taken in flight: the landing it was headed for never squashes it.
  auto* hand = scene.CreateObject("Hand");
  hand->transform().SetPosition(Vec3(-4, 1, 0));
  auto* flying = scene.CreateObject("Flying");
  flying->transform().SetPosition(Vec3(3, 0, 3));
  auto* taken = flying->AddComponent<SortObject>();
  slot->AddObject(taken);
  // Three frames leave the item still on its way to the stack when the hand takes it.
  app.RunFrames(3);
  taken->MoveToWorldPosition(hand, 0.3f);
  for (int i = 0; i < Frames(1.0); ++i) {
    app.RunFrames(1);
    // Checked on every frame, since a squash that starts and ends between two checks would
    // otherwise go unseen.
    ASSERT_EQ(flying->transform().localScale(), Vec3(1)) << "frame " << i;
  }

  // Taken mid-squash: it leaves at its rest scale.
  auto* landed = scene.CreateObject("Landed");
  landed->transform().SetPosition(Vec3(3, 0, 3));
  auto* last = landed->AddComponent<SortObject>();
  slot->AddObject(last);
  // Without a renderer the scale never changes, and this wait would use up its 600 frames and
  // fail.
  if (shown) {
    ASSERT_TRUE(app.RunUntil(600, [&] { return landed->transform().localScale() != Vec3(1); }));
  }
  last->MoveToWorldPosition(hand, 0.3f);
  // No frame runs between the move and this check, so the move itself has to put the scale back.
  EXPECT_EQ(landed->transform().localScale(), Vec3(1));
  app.RunFrames(Frames(1.0));
  EXPECT_EQ(landed->transform().localScale(), Vec3(1));
}

TEST_P(VisualMotionTest, TheCounterPulseReturnsToRestEvenWhenPulsesOverlap) {
  auto* counter = scene.CreateObject("Counter");
  auto* view = counter->AddComponent<BillFlight>();
  view->Pulse();
  app.RunFrames(5);
  const float swollen = counter->transform().localScale().x;
  // The counter is swollen at this moment. A pulse that took the current scale as its rest scale
  // would leave the counter too large for good.
  view->Pulse();  // a second bill arrives mid-pulse
  app.RunFrames(Frames(view->pulseTime));
  // This holds in both modes: unlike the squash, the pulse does not depend on a renderer.
  EXPECT_GT(swollen, 1.05f);
  EXPECT_EQ(counter->transform().localScale(), Vec3(1));
}

TEST_P(VisualMotionTest, TheRingLightsThePaidShareOfThePad) {
  auto* pad = scene.CreateObject("Pad");
  auto* ring = pad->AddComponent<PadFillRing>();
  ring->segments = 24;
  struct Case {
    float share;
    int lit;
  };
  // With 24 segments the lit count is rounded down: 0.99 * 24 = 23.76 lights 23, so the ring is
  // full only when the pad is fully paid. A share that is not a number lights none, and 3.0 is
  // held at 24.
  const Case cases[] = {{0.5f, 12}, {0.99f, 23}, {1.0f, 24}, {0.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {3.0f, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    // One ring serves all the cases, so going from 1.0 to 0.0 also shows that lit segments go dark
    // again.
    ring->SetFill(c.share);
    // Counts the segments that really show the ring's colour, comparing the green channel only, so
    // that Lit() is checked against the picture as well as against the table.
    int bright = 0;
    for (engine::Transform* part : pad->transform().children())
      if (auto* r = part->sceneObject()->GetComponent<engine::MeshRenderer>(); r && part->sceneObject()->activeSelf())
        bright += r->sharedMaterial() && r->sharedMaterial()->color.g == ring->color.g ? 1 : 0;
    EXPECT_EQ(ring->Lit(), shown ? c.lit : 0);
    EXPECT_EQ(bright, shown ? c.lit : 0);
    // Headless runs never build the ring.
    EXPECT_EQ(pad->transform().childCount(), shown ? 24 : 0);
  }
}

TEST_P(VisualMotionTest, ABoughtStationPopsItsLooksWithAnOvershootAndLeavesItsZonesAlone) {
  auto* station = scene.CreateObject("Station");
  auto* zone = scene.CreateObject("Zone", &station->transform());
  zone->AddComponent<engine::BoxCollider>();
  auto* marker = scene.CreateObject("Spot", &zone->transform());  // a place walkers head for
  auto* looks = scene.CreateObject("Cabinet", &station->transform());
  looks->AddComponent<engine::MeshRenderer>();
  looks->transform().SetLocalScale(Vec3(1, 2, 1));
  PopLooks(*station, true);
  float biggest = 0;
  for (int i = 0; i < Frames(kPopTime); ++i) {
    EXPECT_EQ(zone->transform().localScale(), Vec3(1));
    EXPECT_EQ(marker->transform().position(), Vec3(0));
    // Before the first frame runs, the looks must already be shrunk, or the station would flash at
    // full size before popping.
    if (i == 0 && shown) {
      EXPECT_LT(looks->transform().localScale().y, 0.1f);
    }
    app.RunFrames(1);
    biggest = std::max(biggest, looks->transform().localScale().y);
  }
  EXPECT_EQ(looks->transform().localScale(), Vec3(1, 2, 1));
  // The rest height is 2, so passing 2.05 proves the overshoot. Comparing with shown also requires
  // that a headless run has none.
  EXPECT_EQ(biggest > 2.05f, shown);
}

TEST_P(VisualMotionTest, BurstsMakeOneSystemPerEffectOnlyWhenShown) {
  auto effect = std::make_shared<engine::ParticleEffect>();
  const std::size_t before = scene.ObjectCount();
  // The bursts are at thirty different places, yet they share one scene object, so repeated
  // effects do not fill the scene.
  for (int i = 0; i < 30; ++i) PlayBurst(effect, Vec3(static_cast<float>(i), 0, 0));
  EXPECT_EQ(scene.ObjectCount(), before + (shown ? 1 : 0));
  // A missing effect is accepted and adds no object.
  PlayBurst(nullptr, Vec3(0));
  EXPECT_EQ(scene.ObjectCount(), before + (shown ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(ShownAndHeadless, VisualMotionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Shown" : "Headless"; });

}  // namespace
}  // namespace park
