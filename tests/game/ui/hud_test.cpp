/*
 * Checks HUD widgets in small scenes built by hand, stepping the app frame by frame and then
 * reading back labels, sprites, transforms and counters. Apart from the plain text rounding test,
 * the tests share a fixture that resets the screen and gives the game an orthographic main camera
 * whose view is 10 units tall. The tooltip and collector fixtures build their own object trees on
 * top of that one. References are assigned before the frame in which a component needs them. The
 * camera view function is global state, so the fixture installs it and takes it back at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_layout.hpp"
#include "game/core/constants.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/stacks/station_fixture.hpp"
#include "game/ui/collector.hpp"
#include "game/ui/fill_to_screen.hpp"
#include "game/ui/grid.hpp"
#include "game/ui/iphone_x.hpp"
#include "game/ui/item_collect.hpp"
#include "game/ui/money_view.hpp"
#include "game/ui/scroll_material.hpp"
#include "game/ui/show_process.hpp"
#include "game/ui/tooltip.hpp"

namespace station_test {
namespace {

using engine::Vec3;

// A main orthographic camera: only its size, its aspect and the corners of its view matter here.
struct HudTest : ParkTest {
  engine::Camera* camera = nullptr;

  // The screen is reset before the camera exists, so a size left by an earlier test cannot change
  // the aspect. The view function captures this fixture and reads the camera at each call, so
  // later changes to the camera show up in it.
  HudTest() {
    engine::Screen::Reset();
    engine::SceneObject* obj = scene.CreateObject("Main Camera");
    obj->tag = "MainCamera";
    camera = obj->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;
    park::Constants::SetMainCameraView([this](const Vec3& v) { return camera->ViewportToWorldPoint(v); });
  }
  // The installed function holds a pointer to this fixture. Left in place, it would dangle once
  // the fixture is gone.
  ~HudTest() override {
    park::Constants::SetMainCameraView(nullptr);
    engine::Screen::Reset();
  }
};

TEST(MoneyViewTextTest, ShowsTheNearestWholeNumberWithHalvesToEven) {
  struct Case {
    double balance;
    const char* shown;
  };
  // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The other rows pin that -0.4
  // loses its minus sign and that 1e15 is written out in digits without an exponent.
  const Case cases[] = {{2.5, "2"},   {3.5, "4"},      {2.4, "2"},           {0, "0"},
                        {-0.4, "0"},  {1234567, "1234567"}, {1e15, "1000000000000000"}};
  for (const Case& c : cases) EXPECT_EQ(park::MoneyView::Text(c.balance), c.shown) << c.balance;
}

TEST_F(HudTest, MoneyViewShowsTheBalanceAfterItsFirstFrameAndOnEveryChange) {
  // The half is chosen on purpose: 41.5 lies between 41 and 42 and shows as the even 42. Adding
  // 1000 gives 1041.5, which again goes to the even side, 1042.
  catalogue->gameDataBase.money = 41.5;
  scene.BeginBuild();
  BuildFrame();
  auto* view = scene.CreateObject("Money")->AddComponent<park::MoneyView>();
  // The label is assigned before EndBuild, so the view already has its target when the build
  // closes.
  view->value = view->sceneObject()->AddComponent<engine::Label>();
  scene.EndBuild();
  app.RunFrames(1);
  // One frame is not enough: the text is still empty here and appears with the second frame. Later
  // changes to the balance show at once, without a frame in between.
  EXPECT_EQ(view->value->text, "");
  app.RunFrames(1);
  EXPECT_EQ(view->value->text, "42");
  record().AddMoney(1000);
  EXPECT_EQ(view->value->text, "1042");

  view->sceneObject()->SetActive(false);
  record().AddMoney(1);
  EXPECT_EQ(view->value->text, "1042");
}

TEST_F(HudTest, ShowProcessFillsFromFloatPayloadsOnly) {
  auto* obj = scene.CreateObject("Bar");
  auto* image = obj->AddComponent<engine::Image>();
  image->fillAmount = 0.5f;
  auto* show = obj->AddComponent<park::ShowProcess>();
  show->eventDispatcher = park::EventKey::LOAD_LEVEL;
  // The test never assigns the process reference. After one frame the component has found the
  // image on its own object.
  app.RunFrames(1);
  EXPECT_EQ(show->process.Get(), image);

  engine::LogCapture log;
  park::EventDispatcher::Instance().Dispatch(park::EventKey::LOAD_LEVEL, std::any(0.25f));
  EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
  // std::any matches the exact type, so 0.75 without the f suffix is a double and counts as a
  // foreign payload, just like the string and the empty value. Each must leave the fill at 0.25.
  for (const std::any& other : {std::any(0.75), std::any(std::string("0.75")), std::any()}) {
    park::EventDispatcher::Instance().Dispatch(park::EventKey::LOAD_LEVEL, other);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
  }
  // The three foreign payloads together produce a single warning.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);

  // No frame runs between the destruction and the count, so the listener has to be gone by the
  // time Destroy returns.
  scene.Destroy(obj);
  EXPECT_EQ(park::EventDispatcher::Instance().ListenerCount(park::EventKey::LOAD_LEVEL), 0u);
}

struct TooltipTest : HudTest {
  park::Tooltip* tip = nullptr;
  engine::RectLayout* bubble = nullptr;

  // Builds Canvas > Tooltip > Bubble > Text, with Point beside Bubble. The root has zero size, so
  // its anchored position alone says where the tip stands. Bubble and Point start inactive, and
  // the closing frame lets the tooltip start up with all its references set.
  TooltipTest() {
    engine::SceneObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::SceneObject* root = scene.CreateObject("Tooltip", &canvas->transform());
    root->AddComponent<engine::RectLayout>()->sizeDelta = engine::Vec2(0, 0);
    tip = root->AddComponent<park::Tooltip>();
    engine::SceneObject* panel = scene.CreateObject("Bubble", &root->transform());
    bubble = panel->AddComponent<engine::RectLayout>();
    bubble->sizeDelta = engine::Vec2(200, 80);
    engine::SceneObject* text = scene.CreateObject("Text", &panel->transform());
    text->AddComponent<engine::RectLayout>();
    tip->content = text->AddComponent<engine::Label>();
    engine::SceneObject* marker = scene.CreateObject("Point", &root->transform());
    tip->point = marker->AddComponent<engine::RectLayout>();
    tip->tooltip = bubble;
    panel->SetActive(false);
    marker->SetActive(false);
    app.RunFrames(1);
  }
};

TEST_F(TooltipTest, ABubblePastTheRightEdgeMovesBackAndASecondShowIsIgnored) {
  EXPECT_EQ(park::Tooltip::Instance(), tip);
  int completed = 0, secondCompleted = 0;
  // The canvas is 1080 wide: a 200 wide bubble centred 470 right of the middle passes the edge by 30.
  tip->Show("Hello", Vec3(540 + 470, 900, 0), 0.5f, [&] { completed++; });
  // The first tip is still up, so this call changes nothing: the text stays "Hello" and the second
  // callback is never run, not even after the first tip has closed.
  tip->Show("Again", Vec3(100, 100, 0), 0.1f, [&] { secondCompleted++; });
  app.RunFrames(4);
  EXPECT_EQ(tip->content->text, "Hello");
  EXPECT_TRUE(tip->IsShown());
  // The requested spot is 470 right of the middle, and the overhang of 30 is taken off: 470 - 30 =
  // 440.
  EXPECT_FLOAT_EQ(tip->GetComponent<engine::RectLayout>()->anchoredPosition.x, 440);
  // The marker does not move with the bubble. It stays at the requested 540 + 470 = 1010 and so
  // keeps pointing at the target.
  EXPECT_FLOAT_EQ(tip->point->transform()->position().x, 1010);
  // Nobody closes the tip: within these frames it hides itself, switches its marker off and calls
  // back once.
  app.RunFrames(40);
  EXPECT_FALSE(tip->IsShown());
  EXPECT_FALSE(tip->point->sceneObject()->activeSelf());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(secondCompleted, 0);
}

struct CollectorTest : HudTest {
  park::Collector* collector = nullptr;
  int steps = 0, completes = 0;

  // The icon prefab lives in the template store rather than in the scene, so it is not counted
  // among the collector's children. The two callbacks count single arrivals and finished batches.
  CollectorTest() {
    engine::SceneObject* icon = engine::Resources::TemplateStore().CreateObject("Icon");
    icon->AddComponent<engine::RectLayout>();
    auto* item = icon->AddComponent<park::ItemCollect>();
    item->image = icon->AddComponent<engine::Image>();
    collector = scene.CreateObject("Collector")->AddComponent<park::Collector>();
    collector->itemCollectPrefab = icon;
    collector->iconDefault = std::make_shared<engine::Sprite>();
    collector->OnStep = [this] { steps++; };
    collector->OnComplete = [this] { completes++; };
  }
};

TEST_F(CollectorTest, CountsAreClampedAndTheLastArrivalCompletesOnce) {
  EXPECT_EQ(park::Collector::Instance(), collector);
  struct Case {
    int count;
    std::size_t icons;
  };
  // The count is held between 0 and 50: -3 becomes 0 and 80 becomes 50, while 7 passes unchanged.
  for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{7, 7}, Case{80, 50}}) {
    SCOPED_TRACE(c.count);
    // The null picture makes each icon fall back to the collector's default sprite, which the
    // inner loop checks.
    collector->Create(Vec3(1, 2, 0), nullptr, c.count);
    EXPECT_EQ(collector->itemCollects.size(), c.icons);
    EXPECT_EQ(collector->transform()->childCount(), static_cast<int>(c.icons));
    for (auto& icon : collector->itemCollects) {
      EXPECT_EQ(icon->transform()->parent(), collector->transform());
      EXPECT_EQ(icon->image->sprite, collector->iconDefault);
    }
    // With no icons the list is empty from the start, so the wait ends at once and completion must
    // stay at 0 instead of firing for an empty batch.
    ASSERT_TRUE(app.RunUntil(600, [&] { return collector->itemCollects.empty(); }));
    EXPECT_EQ(steps, static_cast<int>(c.icons));
    EXPECT_EQ(completes, c.icons > 0 ? 1 : 0);
    // The list empties before the icon objects have left the hierarchy, so one more frame runs
    // before the children are counted.
    app.RunFrames(1);
    EXPECT_EQ(collector->transform()->childCount(), 0);
    // All cases share one collector and its counters. Without this reset the next case would start
    // with the arrivals of the last one.
    steps = completes = 0;
  }
}

TEST_F(CollectorTest, OneIconFromAStartPointFliesStraightToItsTarget) {
  auto picture = std::make_shared<engine::Sprite>();
  // This form takes a start, a target and a picture, and sends a single icon that shows the given
  // picture instead of the default.
  collector->Create(Vec3(-4, 0, 0), Vec3(4, 0, 0), picture);
  ASSERT_EQ(collector->itemCollects.size(), 1u);
  engine::Ref<park::ItemCollect> icon = collector->itemCollects[0];
  EXPECT_EQ(icon->image->sprite, picture);
  // 8 units at 10 per second, after a start delay of at most half a second.
  EXPECT_FALSE(app.RunUntil(47, [&] { return completes > 0; }));
  EXPECT_NEAR(icon->transform()->position().y, 0, 1e-5);
  // At 60 frames a second the flight takes 48 frames, so 47 can never finish it. The longest delay
  // adds 30, making 78, and 47 + 40 = 87 frames leave room for that.
  ASSERT_TRUE(app.RunUntil(40, [&] { return completes > 0; }));
  EXPECT_EQ(steps, 1);
}

TEST_F(HudTest, GridSpreadsTheInnerPointsOfTheView) {
  struct Case {
    int row, colume;
    std::size_t points;
  };
  // The inner crossings number (row - 1) * (colume - 1), so 2 x 4 gives 1 * 3 = 3. A single row or
  // column has none. For 0 x 0 the bare product would be 1, yet the result must be empty.
  for (const Case c : {Case{1, 5, 0}, Case{5, 1, 0}, Case{0, 0, 0}, Case{3, 3, 4}, Case{2, 4, 3}}) {
    SCOPED_TRACE(std::to_string(c.row) + "x" + std::to_string(c.colume));
    EXPECT_EQ(park::Grid::GetPointsToScreen(c.row, c.colume).size(), c.points);
  }
  const Vec3 b = park::Constants::BottomLeft();
  // Twice the orthographic size is the height, 10, and the aspect turns it into the width. At 1080
  // x 1920 that is 5.625, so three columns put the inner points 1.875 apart.
  const float w = 2 * 5 * camera->aspect();
  const std::vector<Vec3> points = park::Grid::GetPointsToScreen(3, 3);
  ASSERT_EQ(points.size(), 4u);
  // The order is part of the check: left to right within a row, and rows from the bottom up.
  const Vec3 expected[] = {{b.x + w / 3, b.y + 10.0f / 3, 0}, {b.x + 2 * w / 3, b.y + 10.0f / 3, 0},
                           {b.x + w / 3, b.y + 20.0f / 3, 0}, {b.x + 2 * w / 3, b.y + 20.0f / 3, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(points[i].x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(points[i].y, expected[i].y, 1e-4) << i;
    EXPECT_EQ(points[i].z, 0) << i;
  }
}

TEST_F(HudTest, ScrollMaterialStartsOverAtZeroInsteadOfWrapping) {
  auto shared = std::make_shared<engine::Material>();
  auto* renderer = scene.CreateObject("Belt")->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(shared);
  auto* scroll = renderer->sceneObject()->AddComponent<park::ScrollMaterial>();
  scroll->meshRenderer = renderer;
  scroll->speed = 0.05f * 60;  // 0.05 per frame
  // One step leads to 0.98 + 0.05 = 1.03. Wrapping would leave 0.03, but the offset drops to
  // exactly 0, and the next frame brings it to 0.05.
  scroll->offset = 0.98f;
  app.RunFrames(1);
  EXPECT_EQ(scroll->offset, 0);
  EXPECT_EQ(renderer->material()->GetTextureOffset("_MainTex"), engine::Vec2(0, 0));
  app.RunFrames(1);
  EXPECT_NEAR(renderer->material()->GetTextureOffset("_MainTex").x, 0.05f, 1e-5);
  EXPECT_EQ(shared->GetTextureOffset("_MainTex"), engine::Vec2(0, 0));  // the shared one stays
}

TEST_F(HudTest, FillToScreenStretchesOverTheViewAndFlattensDepth) {
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->rect = engine::Vec4(0, 0, 100, 50);  // 1 x 0.5 units at 100 pixels per unit
  auto* obj = scene.CreateObject("Backdrop");
  obj->transform().SetLocalScale(Vec3(3, 3, 3));
  // The sprite has to be in place before FillToScreen is added, because the scale is read right
  // after that with no frame run.
  obj->AddComponent<engine::SpriteRenderer>()->sprite = sprite;
  obj->AddComponent<park::FillToScreen>();
  const Vec3 scale = obj->transform().localScale();
  // The view is 5.625 wide and 10 tall, so the scale becomes 5.625 / 1 and 10 / 0.5 = 20. The
  // earlier scale of 3 is replaced, not multiplied.
  EXPECT_NEAR(scale.x, (10.0f / 1920 * 1080) / 1.0f, 1e-4);
  EXPECT_NEAR(scale.y, 10.0f / 0.5f, 1e-4);
  EXPECT_EQ(scale.z, 0);

  // Nothing happens without a renderer.
  auto* bare = scene.CreateObject("Bare");
  bare->transform().SetLocalScale(Vec3(2, 2, 2));
  bare->AddComponent<park::FillToScreen>();
  EXPECT_EQ(bare->transform().localScale(), Vec3(2, 2, 2));
}

TEST_F(HudTest, NotchCoversSwitchThemselvesOff) {
  auto* obj = scene.CreateObject("Notch");
  obj->AddComponent<park::iPhoneX>();
  EXPECT_FALSE(obj->activeSelf());
  // Switching off is not a one-time act at creation: activating the object again turns it off
  // within the same call.
  obj->SetActive(true);
  EXPECT_FALSE(obj->activeSelf());
}

}  // namespace
}  // namespace station_test
