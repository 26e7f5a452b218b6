/*
 * Checks how the camera controller fits an orthographic view to the screen shape and glides after
 * the player, and that labels turn towards the camera. The fixture gives each test its own app
 * with one tagged camera object at (0, 14, -10) that carries the controller. Tests change the
 * screen size, the view scale or the player's position, run frames, and read the outcome from the
 * camera or the transforms. The screen size is static state that outlives an app, so teardown
 * resets it for the next test.
 */
#include "game/characters/camera_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "game/characters/look_at_camera.hpp"

namespace park {
namespace {

using engine::Vec3;

struct CameraControllerTest : ::testing::Test {
  engine::App app;
  engine::Camera* camera = nullptr;
  CameraController* controller = nullptr;
  void SetUp() override {
    auto* obj = app.scene().CreateObject("Main Camera");
    obj->tag = "MainCamera";
    obj->transform().SetPosition(Vec3(0, 14, -10));
    camera = obj->AddComponent<engine::Camera>();
    camera->orthographic = true;
    controller = obj->AddComponent<CameraController>();
  }
  void TearDown() override { engine::Screen::Reset(); }
};

// In portrait the size is half the height that makes the view 5.5 units wide. A square screen
// would get 5.5 * 0.5 = 2.75 by that rule, so the floor of 3.5 takes over.
TEST_F(CameraControllerTest, ResizeForTheScreenShapes) {
  struct Case {
    const char* name;
    int w, h;
    float size;
  };
  const Case cases[] = {
      {"portrait phone", 1080, 1920, 1920 * 5.5f / 1080 * 0.5f},       // about 4.89
      {"narrow portrait", 540, 1200, 1200 * 5.5f / 540 * 0.5f},
      // Wider than tall: never less than the landscape floor.
      {"square", 1000, 1000, 3.5f},
      {"small desktop window", 400, 300, 3.5f},
      {"landscape 16:9", 1280, 720, 3.5f},
      {"wide landscape", 2400, 1080, 3.5f},  // ratio 2.22: the wide rule alone would give 1.63
      {"exactly 1.9 wide", 1900, 1000, 3.5f},
  };
  EXPECT_NEAR(cases[0].size, 4.89f, 0.005f);
  // Starts from a size that no case uses, so the first case is a real change of the window too.
  engine::Screen::SetSize(640, 480);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(CameraController::OrthographicSizeFor(static_cast<float>(c.w), static_cast<float>(c.h)), c.size, 1e-4);
    // A window change resizes at once, without anyone calling Resize.
    engine::Screen::SetSize(c.w, c.h);
    EXPECT_NEAR(camera->orthographicSize, c.size, 1e-4);
  }
}

TEST_F(CameraControllerTest, ResizeRunsAtStart) {
  engine::Screen::SetSize(1080, 1920);
  // Overwrites whatever the screen change has just set, so the 4.889 expected below can only come
  // from code that runs after this line.
  camera->orthographicSize = 20;
  auto* other = app.scene().CreateObject("Rig")->AddComponent<CameraController>();
  (void)other;
  app.Frame();
  EXPECT_NEAR(camera->orthographicSize, 4.889f, 1e-3);
}

TEST_F(CameraControllerTest, ViewScaleWidensTheFitAndIgnoresNonsense) {
  engine::Screen::SetSize(1080, 1920);
  // The scale multiplies the fitted size: 4.889 * 2 = 9.778. The tolerance is doubled along with
  // it.
  controller->viewScale = 2;
  controller->Resize();
  EXPECT_NEAR(camera->orthographicSize, 2 * 4.889f, 2e-3);
  // A scale that is zero, negative or not a number keeps the last good size.
  for (float bad : {0.0f, -1.0f, std::nanf("")}) {
    controller->viewScale = bad;
    controller->Resize();
    EXPECT_NEAR(camera->orthographicSize, 2 * 4.889f, 2e-3);
  }
}

TEST_F(CameraControllerTest, FollowsOnTheGroundPlaneAtItsRate) {
  auto* player = app.scene().CreateObject("Player");
  player->transform().SetPosition(Vec3(4, 0, 6));
  controller->speed = 6;
  app.Frame();  // no player yet: stands still
  EXPECT_EQ(controller->transform()->position(), Vec3(0, 14, -10));

  controller->SetPlayer(&player->transform());
  // Kept to show that following moves the camera without ever turning it towards the player.
  const engine::Quat turn = controller->transform()->rotation();
  app.Frame();
  // t = dt * speed = 0.1 of the way to (4, 14, 6 - 10).
  EXPECT_NEAR(glm::distance(controller->transform()->position(), Vec3(0.4f, 14, -9.4f)), 0, 1e-4);
  // Every frame covers a tenth of what is left, so after 600 frames the remaining distance is far
  // below the tolerance.
  app.RunFrames(600);
  EXPECT_NEAR(glm::distance(controller->transform()->position(), Vec3(4, 14, -4)), 0, 1e-3);
  EXPECT_EQ(controller->transform()->rotation(), turn);

  controller->speed = 1000;  // the fraction is clamped: never overshoots
  // The player's height of 3 must not count: the camera stays at 14 and only x and z follow, with
  // z held 10 behind.
  player->transform().SetPosition(Vec3(-2, 3, 0));
  app.Frame();
  EXPECT_NEAR(glm::distance(controller->transform()->position(), Vec3(-2, 14, -10)), 0, 1e-4);
}

TEST_F(CameraControllerTest, LabelsFaceTheCamera) {
  auto* label = app.scene().CreateObject("Label");
  label->transform().SetPosition(Vec3(0, 0, 10));
  label->AddComponent<LookAtCamera>();
  app.Frame();
  const Vec3 toCamera = glm::normalize(Vec3(0, 14, -10) - Vec3(0, 0, 10));
  EXPECT_NEAR(glm::dot(label->transform().forward(), toCamera), 1, 1e-4);

  // Without its camera it stays as it is.
  app.scene().Destroy(camera->sceneObject());
  // A yaw given after the camera is gone must survive the frame. A label that still turned would
  // lose it.
  label->transform().SetEulerAngles(Vec3(0, 30, 0));
  app.Frame();
  EXPECT_NEAR(label->transform().eulerAngles().y, 30, 1e-3);
}

}  // namespace
}  // namespace park
