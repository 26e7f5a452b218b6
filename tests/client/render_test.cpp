// Renders a small fixture scene offscreen (SDL's offscreen driver on Mesa) and checks pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "client/renderer.hpp"
#include "client/window.hpp"
#include "engine/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/character_rig.hpp"
#include "engine/render/light.hpp"
#include "engine/render/model.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/post_process_stack.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/ui_sprites.hpp"

// The client carries the PNG writer (screenshots).
#include <stb_image_write.h>

namespace {

constexpr int kSize = 256;

struct Pixel {
  int r, g, b;
  int Brightness() const { return r + g + b; }
};

std::string FixtureDir() { return std::string(JP_TEST_SOURCE_DIR) + "/client/fixtures/"; }
std::string Fixture() { return FixtureDir() + "render.scene.json"; }

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window_ = std::make_unique<client::Window>();
    if (!window_->Open("render test", kSize, kSize, true, false, error)) {
      window_.reset();
      GTEST_SKIP() << "no OpenGL 3.3 context can be created here (" << error << "); the rendering tests need Mesa";
    }
    app_ = std::make_unique<engine::App>();
    renderer_ = std::make_unique<client::Renderer>();
    ASSERT_TRUE(renderer_->Init("", error)) << error;
    ASSERT_TRUE(app_->LoadScene(ScenePath(), &error)) << error;
    app_->onRender = [this] { renderer_->Draw(app_->scene(), kSize, kSize); };
  }
  virtual std::string ScenePath() const { return Fixture(); }
  void TearDown() override {
    renderer_.reset();
    app_.reset();
    window_.reset();
    engine::Screen::Reset();
  }

  // Pixel at column x and row y, rows counted from the top of the picture.
  Pixel At(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  void Render() {
    app_->RunFrames(2);
    pixels_ = renderer_->ReadPixels(kSize, kSize);
  }
  // How many pixels of the rectangle differ by more than `threshold` (sum of channels) between
  // two renders.
  static int Changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x0, int y0, int x1, int y1,
                     int threshold = 60) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
        int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        if (d > threshold) n++;
      }
    return n;
  }
  engine::SceneObject* Find(const char* path) { return app_->scene().FindByPath(path); }
  // The last render matches fixtures/`name`, made when the picture last changed on purpose,
  // within what drivers and rounding move. JP_UPDATE_REFERENCES=1 writes a new reference
  // instead (look at it first) and skips the test; callers return when IsSkipped().
  void ExpectReference(const std::string& name) {
    const std::string reference = FixtureDir() + name;
    if (std::getenv("JP_UPDATE_REFERENCES")) {
      ASSERT_TRUE(stbi_write_png(reference.c_str(), kSize, kSize, 4, pixels_.data(), kSize * 4));
      GTEST_SKIP() << "wrote " << reference;
    }
    std::string error;
    auto expected = engine::LoadPngTexture(reference, error);
    ASSERT_TRUE(expected) << error;
    ASSERT_EQ(expected->width, kSize);
    ASSERT_EQ(expected->height, kSize);
    long total = 0;
    int far = 0;
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
      int d = 0;
      for (std::size_t c = 0; c < 3; ++c) d += std::abs(pixels_[i + c] - expected->pixels[i + c]);
      total += d;
      if (d > 60) far++;
    }
    const double mean = static_cast<double>(total) / (kSize * kSize * 3);
    EXPECT_LT(mean, 3.0) << name;
    EXPECT_LT(far, kSize * kSize / 50) << "pixels far from " << name;
  }

  std::unique_ptr<client::Window> window_;
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<client::Renderer> renderer_;
  std::vector<unsigned char> pixels_;
};

// The camera looks straight down on a 10 x 10 view: column = (x + 5) * 25.6, row = (5 - z) * 25.6.
TEST_F(RenderTest, FloorBoxShadowAndLabelsLandWhereTheyStand) {
  Render();
  // Floor, lit from nearly above: its own colour (#4caf50) give or take the highlight.
  Pixel floor = At(230, 40);
  EXPECT_NEAR(floor.r, 0x4c, 24);
  EXPECT_NEAR(floor.g, 0xaf, 24);
  EXPECT_NEAR(floor.b, 0x50, 24);
  // The red box in the middle is red.
  Pixel box = At(128, 128);
  EXPECT_GT(box.r, 170);
  EXPECT_LT(box.g, 90);
  EXPECT_LT(box.b, 90);
  // Just outside the box the floor shows again.
  EXPECT_GT(At(128, 170).g, At(128, 170).r);
  // The sun leans 20 degrees toward +z (up the picture): the floating ball (15 pixels wide at
  // column 205, row 205, 1.5 above the floor) throws its shadow 14 rows up, and the box its
  // own past its far edge (rows 84 to 102); the near side stays lit.
  int darkest = 1000;
  for (int dy = -4; dy <= 4; ++dy) darkest = std::min(darkest, At(205, 189 + dy).Brightness());
  EXPECT_LT(darkest, floor.Brightness() * 85 / 100) << "the ball's shadow";
  EXPECT_EQ(At(205 + 40, 205).Brightness(), floor.Brightness()) << "the shadow stays under the ball";
  EXPECT_LT(At(128, 93).Brightness(), floor.Brightness() * 85 / 100) << "the box's shadow";
  EXPECT_EQ(At(128, 170).Brightness(), floor.Brightness()) << "in front of the box";
  // The sky never shows: the floor fills the view.
  Pixel corner = At(2, 253);
  EXPECT_GT(corner.g, corner.b);
}

TEST_F(RenderTest, WhatStandsBetweenTheCameraAndTheFollowedTargetIsSeeThrough) {
  Render();
  const Pixel solid = At(128, 128);
  const int ballBefore = At(205, 205).Brightness();
  // Someone stands under the red box, where the camera is asked to keep its sight.
  engine::SceneObject* target = app_->scene().CreateObject("Target");
  target->transform().SetPosition(engine::Vec3(0, 0, 0));
  Find("Camera")->GetComponent<engine::Camera>()->seeThroughTarget = engine::Ref<engine::Transform>(&target->transform());
  Render();
  const Pixel through = At(128, 128);
  EXPECT_LT(through.r, solid.r - 60) << "the box lets the floor under it show";
  EXPECT_GT(through.g, solid.g + 40);
  EXPECT_EQ(At(205, 205).Brightness(), ballBefore) << "what is off the line of sight stays solid";
}

TEST_F(RenderTest, LabelsChangeThePixelsTheyCover) {
  Render();
  std::vector<unsigned char> with = pixels_;
  Find("HUD/Title")->SetActive(false);
  Find("Sign")->SetActive(false);
  Render();
  std::vector<unsigned char> without = pixels_;
  // The HUD label sits at the top-left corner (8, 8) .. (128, 68), dark on the floor.
  EXPECT_GT(Changed(with, without, 8, 8, 128, 68), 150);
  // The world label stands at x = -2.5, z = -3: around column 64, row 205.
  EXPECT_GT(Changed(with, without, 20, 185, 110, 225), 150);
  // Nothing else moved.
  EXPECT_EQ(Changed(with, without, 150, 20, 250, 120), 0);
}

TEST_F(RenderTest, WorldLabelsStayWholeAtTheEdgeAndHideUnderHudPanels) {
  auto labelPixels = [&] {
    Find("Sign")->SetActive(true);
    Render();
    std::vector<unsigned char> with = pixels_;
    Find("Sign")->SetActive(false);
    Render();
    return Changed(with, pixels_, 0, 0, kSize, kSize);
  };
  Find("HUD/Title")->SetActive(false);
  const int whole = labelPixels();
  ASSERT_GT(whole, 150);
  // A third over the left edge, the sign moves in and shows all of itself; mostly beyond the
  // edge it belongs to something off screen and stays away.
  Find("Sign")->transform().SetPosition(engine::Vec3(-4.6f, 0.5f, -3));
  EXPECT_GT(labelPixels(), whole * 85 / 100);
  Find("Sign")->transform().SetPosition(engine::Vec3(-5.6f, 0.5f, -3));
  EXPECT_EQ(labelPixels(), 0);
  // Under a HUD panel (a half-clear one, so a label drawn there would show) it is not drawn.
  Find("Sign")->transform().SetPosition(engine::Vec3(-2.5f, 0.5f, -3));
  engine::SceneObject* panel = app_->scene().CreateObject("Panel", &Find("HUD")->transform());
  auto* rect = panel->AddComponent<engine::RectLayout>();
  rect->anchorMin = rect->anchorMax = rect->pivot = engine::Vec2(0, 0);
  rect->anchoredPosition = engine::Vec2(10, 20);
  rect->sizeDelta = engine::Vec2(110, 60);
  panel->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0.4f};
  EXPECT_EQ(labelPixels(), 0);
}

TEST_F(RenderTest, SlicedPanelsKeepTheirCornersWhereAStretchedPictureWouldNot) {
  // An 8 px white picture, clear in its 2 x 2 corners, with 3 px insets.
  auto tex = std::make_shared<engine::Texture>();
  tex->width = tex->height = 8;
  tex->pixels.assign(8 * 8 * 4, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x < 2 || x > 5) && (y < 2 || y > 5)) tex->pixels[static_cast<std::size_t>(y * 8 + x) * 4 + 3] = 0;
  tex->revision = 1;
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->texture = tex;
  sprite->border = engine::Vec4(3);
  engine::UiSprites::Register("TestPanel", sprite);
  Find("HUD/Title")->SetActive(false);
  // 200 x 120 pixels from (20, 20) up from the lower-left corner (the HUD's units are pixels).
  engine::SceneObject* panel = app_->scene().CreateObject("Panel", &Find("HUD")->transform());
  auto* rect = panel->AddComponent<engine::RectLayout>();
  rect->anchorMin = rect->anchorMax = rect->pivot = engine::Vec2(0, 0);
  rect->anchoredPosition = engine::Vec2(20, 20);
  rect->sizeDelta = engine::Vec2(200, 120);
  auto* image = panel->AddComponent<engine::Image>();
  image->spriteName = "TestPanel";
  image->color = engine::Color{1, 0, 0, 1};
  auto red = [&](int x, int yUp) {
    Pixel p = At(x, kSize - 1 - yUp);
    return p.r > 200 && p.g < 60 && p.b < 60;
  };
  Render();
  EXPECT_TRUE(red(120, 80));
  EXPECT_FALSE(red(32, 32)) << "stretched whole, the clear corner covers a quarter of the panel";
  image->type = engine::ImageType::Sliced;
  Render();
  EXPECT_TRUE(red(120, 80));
  EXPECT_TRUE(red(32, 32)) << "sliced, the corner keeps its 2 px";
  EXPECT_TRUE(red(216, 136));
  EXPECT_FALSE(red(20, 20)) << "the very corner stays clear";
  engine::UiSprites::Clear();
}

TEST_F(RenderTest, PostProcessingFollowsTheCameraProfile) {
  Render();
  Pixel plainBox = At(128, 128), plainCorner = At(3, 3);
  auto* stack = Find("Camera")->AddComponent<engine::PostProcessStack>();
  stack->profile = std::make_shared<engine::PostProcessProfile>();
  stack->profile->colorGrading.active = true;
  stack->profile->colorGrading.settings.basic.saturation = 0;
  stack->profile->vignette.active = true;
  stack->profile->vignette.settings.intensity = 1.0f;
  Render();
  Pixel greyBox = At(128, 128);
  EXPECT_NEAR(greyBox.r, greyBox.g, 6) << "saturation 0 leaves grey";
  EXPECT_NEAR(greyBox.g, greyBox.b, 6);
  EXPECT_LT(greyBox.r, plainBox.r);
  EXPECT_LT(At(3, 3).Brightness(), plainCorner.Brightness() / 2) << "the vignette darkens the corners";
  EXPECT_NEAR(At(128, 128).Brightness(), greyBox.Brightness(), 3) << "and leaves the middle";
  // Switching the profile off gives the plain picture back.
  stack->SetEnabled(false);
  Render();
  EXPECT_NEAR(At(128, 128).r, plainBox.r, 3);
}

TEST_F(RenderTest, TexturesAndTheirOffsetsReachTheSurface) {
  // Four texels across: red, red, blue, blue. The floor's texture spans its 20 units, so the
  // view (x from -5 to 5) shows u from 0.25 to 0.75: x = -2.5 reads the second texel.
  auto texture = std::make_shared<engine::Texture>();
  texture->width = 4;
  texture->height = 1;
  texture->pixels = {230, 20, 20, 255, 230, 20, 20, 255, 20, 20, 230, 255, 20, 20, 230, 255};
  texture->revision = 1;
  auto* floor = Find("Floor")->GetComponent<engine::MeshRenderer>();
  auto material = floor->material();
  material->color = engine::Color{1, 1, 1, 1};
  material->mainTexture = texture;
  Render();
  Pixel left = At(64, 100), right = At(192, 100);
  EXPECT_GT(left.r, left.b + 100) << "red half";
  EXPECT_GT(right.b, right.r + 100) << "blue half";
  // Half a texture of offset on "_MainTex" swaps the halves.
  material->SetTextureOffset(engine::Material::kMainTexture, {0.5f, 0});
  Render();
  EXPECT_GT(At(64, 100).b, At(64, 100).r + 100);
  EXPECT_GT(At(192, 100).r, At(192, 100).b + 100);
  // New pixels in the same texture show once its revision moves on.
  for (std::size_t i = 0; i < texture->pixels.size(); i += 4) texture->pixels[i + 1] = 230;
  texture->revision++;
  Render();
  EXPECT_GT(At(64, 100).g, 150);
}

TEST_F(RenderTest, ToastsShowOverTheTopOfThePictureAndGoAway) {
  Render();
  std::vector<unsigned char> before = pixels_;
  renderer_->ShowToast("Daily reward", "Come back for your chips");
  app_->RunFrames(40);  // it slides in
  pixels_ = renderer_->ReadPixels(kSize, kSize);
  EXPECT_GT(Changed(before, pixels_, 20, 10, 236, 60), 2000);
  EXPECT_EQ(Changed(before, pixels_, 20, 150, 236, 250), 0) << "the rest of the picture stays";
  for (int i = 0; i < 50; ++i) app_->Frame(0.1);  // five seconds in long frames
  pixels_ = renderer_->ReadPixels(kSize, kSize);
  EXPECT_EQ(Changed(before, pixels_, 20, 10, 236, 60), 0) << "gone after its few seconds";
}

TEST_F(RenderTest, ResizingFollowsTheDrawableSize) {
  // Drawing at a smaller size keeps the camera's view whole (the Screen follows), so the box
  // stays in the middle.
  app_->onRender = [this] { renderer_->Draw(app_->scene(), 128, 128); };
  app_->RunFrames(1);
  EXPECT_EQ(engine::Screen::width(), 128);
  EXPECT_EQ(engine::Screen::height(), 128);
  std::vector<unsigned char> px = renderer_->ReadPixels(128, 128);
  std::size_t mid = (64 * 128 + 64) * 4;
  EXPECT_GT(px[mid], 170);
  EXPECT_LT(px[mid + 1], 90);
}

}  // namespace

namespace {


// Machines, a bin and items drawn from their models in a perspective view.
class ModelRenderTest : public RenderTest {
 protected:
  std::string ScenePath() const override { return FixtureDir() + "models.scene.json"; }
};

TEST_F(ModelRenderTest, AShotOfModelsMatchesItsReferencePicture) {
  Render();
  ExpectReference("models_reference.png");
  if (IsSkipped()) return;
  // Not a blank picture that happens to match a blank reference: the machines' reds and blues
  // and the sky's light blue all show.
  int red = 0, blue = 0;
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    if (pixels_[i] > 110 && pixels_[i + 1] < 60 && pixels_[i + 2] < 70) red++;
    if (pixels_[i + 2] > 100 && pixels_[i] < 50 && pixels_[i + 1] < 100) blue++;
  }
  EXPECT_GT(red, 300);
  EXPECT_GT(blue, 300);
}

// A crate, a post, a floating ball, a flat mat and a walking figure on a floor, seen with the
// park's camera under the park's light.
class ShadowRenderTest : public RenderTest {
 protected:
  std::string ScenePath() const override { return FixtureDir() + "shadows.scene.json"; }
  // Where a world point shows, as column and row from the top.
  std::pair<int, int> Pixel(const engine::Vec3& p) {
    const engine::Camera* cam = Find("Camera")->GetComponent<engine::Camera>();
    const engine::Vec4 clip = cam->projectionMatrix() * cam->viewMatrix() * engine::Vec4(p, 1);
    const engine::Vec3 ndc = engine::Vec3(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kSize), static_cast<int>((0.5f - ndc.y * 0.5f) * kSize)};
  }
  // Where the light's ray through `p` meets the floor.
  engine::Vec3 OnFloorBehind(const engine::Vec3& p) {
    const engine::Vec3 d = Find("Sun")->GetComponent<engine::Light>()->direction();
    return p - d * (p.y / d.y);
  }
  int BrightnessAt(const engine::Vec3& world) {
    auto [x, y] = Pixel(world);
    return At(std::clamp(x, 0, kSize - 1), std::clamp(y, 0, kSize - 1)).Brightness();
  }
};

TEST_F(ShadowRenderTest, ShadowsFallAwayFromTheLightTouchTheirCastersAndLeaveLitSurfacesClean) {
  Render();
  const int lit = BrightnessAt({-0.5f, 0, 2.0f});
  // Each caster darkens the floor where the light's ray past it lands: the crate's top far
  // corner, the post's top and the floating ball's middle.
  struct Case {
    const char* what;
    engine::Vec3 point;
  };
  for (const Case& c : {Case{"crate", {-0.2f, 0.95f, 0.3f}}, Case{"post", {-1.6f, 1.8f, 0.8f}}, Case{"ball", {1.7f, 1.1f, -0.6f}}})
    EXPECT_LT(BrightnessAt(OnFloorBehind(c.point)), lit * 85 / 100) << c.what << "'s shadow";
  // Toward the light from each caster the floor stays lit.
  EXPECT_GT(BrightnessAt({0.2f, 0, -0.45f}), lit * 95 / 100) << "in front of the crate";
  // The shadow starts at the crate's foot: no lit gap between them on the shadow side.
  EXPECT_LT(BrightnessAt({-0.36f, 0, 0.3f}), lit * 85 / 100) << "right beside the crate's foot";
  // A lit face is one even colour: no speckles from a surface shadowing itself. The floor in the
  // open, the crate's top and the flat mat each stay within a few levels.
  auto spread = [&](int x0, int y0, int x1, int y1) {
    int lo = 1000, hi = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        lo = std::min(lo, At(x, y).Brightness());
        hi = std::max(hi, At(x, y).Brightness());
      }
    return hi - lo;
  };
  for (const engine::Vec3& centre : {engine::Vec3(-0.5f, 0, 2.0f), engine::Vec3(0.2f, 1, 0.3f), engine::Vec3(-0.6f, 0.02f, -1.3f)}) {
    auto [x, y] = Pixel(centre);
    EXPECT_LE(spread(x - 6, y - 4, x + 6, y + 4), 9) << "around " << centre.x << ", " << centre.y << ", " << centre.z;
  }
}

// The map is kept while nothing in it moves; a caster that moves takes its shadow along, be it
// something a body moves or a piece of scenery.
TEST_F(ShadowRenderTest, AShadowFollowsItsCasterFromFrameToFrame) {
  struct Case {
    const char* object;
    engine::Vec3 from, to, top;  // `top`: a point of the caster above its place
  };
  const int lit = [&] {
    Render();
    return BrightnessAt({-0.5f, 0, 2.0f});
  }();
  for (const Case& c : {Case{"Floating Ball", {1.7f, 1.1f, -0.6f}, {1.7f, 1.1f, -2.0f}, {0, 0, 0}},
                        Case{"Post", {-1.6f, 1, 0.8f}, {-1.6f, 1, -1.2f}, {0, 0.8f, 0}}}) {
    Render();
    const engine::Vec3 before = OnFloorBehind(c.from + c.top);
    ASSERT_LT(BrightnessAt(before), lit * 85 / 100) << c.object;
    Find(c.object)->transform().SetPosition(c.to);
    Render();
    EXPECT_GT(BrightnessAt(before), lit * 95 / 100) << c.object << ": the old shadow is gone";
    EXPECT_LT(BrightnessAt(OnFloorBehind(c.to + c.top)), lit * 85 / 100) << c.object << ": the shadow shows from its new place";
  }
}

TEST_F(ShadowRenderTest, AShotWithShadowsMatchesItsReferencePicture) {
  Render();
  ExpectReference("shadows_reference.png");
}

}  // namespace

namespace {

// Two skinned figures: one standing, one carrying mid-stride (posed by the test).
class FigureRenderTest : public RenderTest {
 protected:
  std::string ScenePath() const override { return FixtureDir() + "figures.scene.json"; }
  engine::CharacterRig* Rig(const char* name) { return Find(name)->GetComponent<engine::CharacterRig>(); }
  void PoseWalkerMidStride() {
    engine::RigState& s = Rig("Walker")->rigState;
    s.started = true;
    s.walk = 1;
    s.carry = 1;
    s.phase = 0.2f;  // two frames at its stride rate bring it to a quarter: the feet furthest apart
  }
};

TEST_F(FigureRenderTest, PosedFiguresMatchTheirReferenceAndADamagedModelFallsBackToThePrimitiveRig) {
  PoseWalkerMidStride();
  Render();
  ExpectReference("figures_reference.png");
  if (IsSkipped()) return;
  // Not a blank match: the standing figure's red shirt and the walker's blue one both show.
  int red = 0, blue = 0;
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    if (pixels_[i] > 110 && pixels_[i + 1] < 60 && pixels_[i + 2] < 70) red++;
    if (pixels_[i + 2] > 110 && pixels_[i] < 60 && pixels_[i + 1] < 120) blue++;
  }
  EXPECT_GT(red, 200);
  EXPECT_GT(blue, 200);

  // The same walker from a file whose skin is damaged: one error naming it, and the character
  // is still there, drawn from primitives.
  const std::vector<unsigned char> figures = pixels_;
  const std::string damaged = ::testing::TempDir() + "jp_damaged_figure.glb";
  {
    std::ifstream in(std::string(JP_CONTENT_DIR) + "/models/character.glb", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Every "JOINTS_0" attribute points at accessor 9999.
    std::string text(bytes.begin(), bytes.end());
    for (std::size_t at = text.find("\"JOINTS_0\":"); at != std::string::npos; at = text.find("\"JOINTS_0\":", at + 1)) {
      std::size_t digits = at + 11;
      std::size_t end = text.find_first_not_of("0123456789", digits);
      ASSERT_LE(end - digits, 4u);
      text.replace(digits, end - digits, std::string(end - digits, '9'));
    }
    std::ofstream(damaged, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::string error;
  auto broken = engine::Model::FromFile(damaged, error);
  ASSERT_TRUE(broken) << error;
  broken->path = "models/damaged_figure.glb";
  Rig("Walker")->model = broken;
  Rig("Walker")->rigState = engine::RigState{};
  PoseWalkerMidStride();
  engine::LogCapture log;
  Render();
  Render();
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_NE(log.Entries().back().text.find("models/damaged_figure.glb"), std::string::npos) << log.Entries().back().text;
  // The camera looks back along -z, so the walker (at +x) stands on the left.
  EXPECT_GT(Changed(figures, pixels_, 0, 0, kSize / 2, kSize), 100) << "the walker is drawn another way";
  int stillBlue = 0;
  for (std::size_t i = 0; i < pixels_.size(); i += 4)
    if (pixels_[i + 2] > 110 && pixels_[i] < 60 && pixels_[i + 1] < 120) stillBlue++;
  EXPECT_GT(stillBlue, 200) << "the primitive walker wears the same shirt";
  std::remove(damaged.c_str());
}

}  // namespace
