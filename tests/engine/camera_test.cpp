/*
 * Checks a camera's conversions between world, screen and viewport space against each other and
 * against its projection and view matrices, then the choice of main camera and the screen's resize
 * rules. Cameras live on objects in the fixture's own scene, while the screen size is static state
 * that the camera's aspect depends on. The fixture therefore resets the screen around each test,
 * and tests that need another size set it themselves.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"

using namespace engine;

namespace {

struct CameraTest : ::testing::Test {
  App app;
  void SetUp() override { Screen::Reset(); }
  void TearDown() override { Screen::Reset(); }
  // The camera belongs to the new scene object, so a test removes it by destroying that object,
  // not by deleting the pointer.
  Camera* Make(const char* name, const char* tag = "Untagged") {
    SceneObject* o = app.scene().CreateObject(name);
    o->tag = tag;
    return o->AddComponent<Camera>();
  }
};

void ExpectNear(const Vec3& a, const Vec3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, ConversionsRoundTripAndAgreeWithTheMatrices) {
  struct Case {
    const char* name;
    bool ortho;
    Vec3 position, euler;
    Rect viewport;
  } cases[] = {
      {"perspective at origin", false, {0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}},
      {"park camera looking down", false, {3, 12, -8}, {50, 10, 0}, {0, 0, 1, 1}},
      {"orthographic tilted", true, {-2, 8, -6}, {45, -30, 5}, {0, 0, 1, 1}},
      {"perspective in a half viewport", false, {1, 2, 3}, {0, 90, 0}, {0.5f, 0, 0.5f, 1}},
  };
  // These are in the camera's local space, where +z is forward, so each one stays in front of the
  // camera however a case places and turns it.
  const Vec3 points[] = {{0, 0, 5}, {1.5f, -2, 9}, {-3, 4, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera* cam = Make(c.name);
    cam->orthographic = c.ortho;
    cam->viewportRect = c.viewport;
    cam->transform()->SetPosition(c.position);
    cam->transform()->SetEulerAngles(c.euler);
    Mat4 vp = cam->projectionMatrix() * cam->viewMatrix();
    for (Vec3 local : points) {
      Vec3 world = cam->transform()->TransformPoint(local);  // in front of the camera
      Vec3 screen = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, local.z, 1e-3);  // depth is the distance along forward
      ExpectNear(cam->ScreenToWorldPoint(screen), world, 2e-3f);
      Vec3 v = cam->WorldToViewportPoint(world);
      ExpectNear(cam->ViewportToWorldPoint(v), world, 2e-3f);
      // What the client draws lands where the conversions say.
      Vec4 clip = vp * Vec4(world, 1);
      // Dividing by w gives -1 to 1, and halving and adding 0.5 maps that to the viewport's 0 to
      // 1, so a centred point at 0 becomes 0.5.
      EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, v.x, 1e-4);
      EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, v.y, 1e-4);
      // The ray through the screen point passes through the point.
      Ray ray = cam->ScreenPointToRay(Vec2(screen));
      Vec3 to = world - ray.origin;
      // For a unit direction the cross product's length is the point's distance from the ray, so
      // the tolerance grows with the distance from the origin.
      EXPECT_NEAR(glm::length(glm::cross(ray.direction, to)), 0, 2e-3 * glm::length(to));
      // The cross product is also zero for a ray pointing exactly the wrong way; the positive dot
      // product rules that out.
      EXPECT_GT(glm::dot(ray.direction, to), 0);
    }
    app.scene().Destroy(cam->sceneObject());
  }
}

TEST_F(CameraTest, OrthographicViewCornersFollowSizeAndAspect) {
  Camera* cam = Make("Ortho");
  cam->orthographic = true;
  cam->orthographicSize = 5;
  // The size is half the view's height. On the reset screen of 1080 by 1920 the half width is 5 *
  // 0.5625 = 2.8125, and the third coordinate comes back as the distance forward.
  ExpectNear(cam->ViewportToWorldPoint({1, 1, 10}), {5 * 1080.0f / 1920.0f, 5, 10}, 1e-4f);
  ExpectNear(cam->ViewportToWorldPoint({0, 0, 0}), {-5 * 1080.0f / 1920.0f, -5, 0}, 1e-4f);
  Screen::SetSize(2400, 1080);
  EXPECT_NEAR(cam->aspect(), 2400.0f / 1080.0f, 1e-5);
  ExpectNear(cam->ScreenToWorldPoint({2400, 540, 0}), {5 * 2400.0f / 1080.0f, 0, 0}, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstCamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* a = Make("A");
  Camera* b = Make("B", "MainCamera");
  Camera* c = Make("C", "MainCamera");
  EXPECT_EQ(Camera::Main(), b);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), c);
  c->sceneObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), a);
  app.scene().Destroy(a->sceneObject());
  // B and C still exist here, but one is disabled and the other sits on an inactive object, so
  // neither may be returned.
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, ScreenRefusesEmptySizesAndTellsListeners) {
  int calls = 0, lastW = 0;
  int id = Screen::OnResized().Add([&](int w, int) {
    calls++;
    lastW = w;
  });
  Screen::SetSize(800, 600);
  Screen::SetSize(800, 600);
  Screen::SetSize(0, 600);
  // Only the first of the three calls notifies: the second repeats the current size and the third
  // has a zero width.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lastW, 800);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 800, 600));
  Screen::SetSafeArea(Rect(0, 40, 800, 600));
  // The requested area would end at 40 + 600 = 640, past the height of 600, so its height is cut
  // to 560.
  EXPECT_EQ(Screen::safeArea(), Rect(0, 40, 800, 560));  // kept on the screen
  // The listener holds references to this test's locals, so it has to go before they do; the
  // screen outlives the test.
  Screen::OnResized().Remove(id);
}

}  // namespace
