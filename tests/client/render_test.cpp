// Renders a small fixture scene offscreen (SDL's offscreen driver on Mesa) and checks pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/renderer.hpp"
#include "client/window.hpp"
#include "engine/engine.hpp"
#include "engine/platform/screen.hpp"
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

  std::unique_ptr<client::Window> window_;
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<client::Renderer> renderer_;
  std::vector<unsigned char> pixels_;
};

// The camera looks straight down on a 10 x 10 view: column = (x + 5) * 25.6, row = (5 - z) * 25.6.
TEST_F(RenderTest, FloorBoxShadowAndLabelsLandWhereTheyStand) {
  Render();
  // Floor, lit from straight above: its own colour (#4caf50) give or take the highlight.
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
  // The floating ball (a body, 15 pixels wide at column 205, row 205) darkens the floor in a
  // ring around it: its blob shadow.
  int darkest = 1000;
  for (int dx = -12; dx <= 12; ++dx)
    for (int dy = -12; dy <= 12; ++dy) {
      int d2 = dx * dx + dy * dy;
      if (d2 >= 9 * 9 && d2 <= 11 * 11) darkest = std::min(darkest, At(205 + dx, 205 + dy).Brightness());
    }
  EXPECT_LT(darkest, floor.Brightness() * 85 / 100);
  EXPECT_EQ(At(205 + 40, 205).Brightness(), floor.Brightness()) << "the shadow stays under the ball";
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

// The picture matches the reference made when the models last changed, within what drivers and
// rounding move. JP_UPDATE_REFERENCES=1 writes a new reference instead (look at it first).
TEST_F(ModelRenderTest, AShotOfModelsMatchesItsReferencePicture) {
  Render();
  const std::string reference = FixtureDir() + "models_reference.png";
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
  EXPECT_LT(mean, 3.0);
  EXPECT_LT(far, kSize * kSize / 50) << "pixels far from the reference";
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

}  // namespace
