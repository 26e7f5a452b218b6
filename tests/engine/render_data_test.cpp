/*
 * Checks the data that drawing uses: shared and private materials, texture transforms, the sRGB
 * curve, sprite bounds, and post-processing profiles loaded from JSON or cloned. No frame is run;
 * the tests set fields and read values back from the same objects. One rule recurs for materials
 * and profiles: a copy starts equal to its source, and a later change to the copy must not reach
 * the source. An App is created where a test needs scene objects, because components are added and
 * copied through its scene.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/reflect/json.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/post_process_profile.hpp"
#include "engine/render/post_process_stack.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "support/json_asset.hpp"

using namespace engine;

namespace {

// ---- materials -------------------------------------------------------------------------------

TEST(MaterialTest, RendererCopiesTheSharedMaterialOnFirstChange) {
  App app;
  auto shared = std::make_shared<Material>();
  shared->name = "Floor";
  shared->color = Color{0.5f, 0.5f, 0.5f, 1};
  auto* a = app.scene().CreateObject("A")->AddComponent<MeshRenderer>();
  auto* b = app.scene().CreateObject("B")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // Calling material() is what makes the copy, even before anything is changed, while
  // sharedMaterial() only reports the material in use. Code that just looks should use
  // sharedMaterial(), or the renderer stops following the shared one.
  auto own = a->material();
  own->color = Color{1, 0, 0, 1};
  own->SetTextureOffset(Material::kMainTexture, Vec2(0.5f, 0));
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own);  // copied once, then the same copy
  EXPECT_EQ(a->sharedMaterial(), own);
  EXPECT_EQ(shared->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(shared->GetTextureOffset(Material::kMainTexture), Vec2(0, 0));
  EXPECT_EQ(b->sharedMaterial(), shared);

  // A copy of the renderer starts on the original's material and copies it in turn.
  auto* c = app.scene().Instantiate(*a->sceneObject())->GetComponent<MeshRenderer>();
  EXPECT_EQ(c->sharedMaterial(), own);
  EXPECT_FALSE(c->HasOwnMaterial());
  // c makes its copy here, from a's red material, so turning it blue must leave the red one alone.
  c->material()->color = Color{0, 0, 1, 1};
  EXPECT_EQ(own->color, (Color{1, 0, 0, 1}));

  // Assigning a shared material again drops the renderer's own copy.
  a->SetSharedMaterial(shared);
  EXPECT_FALSE(a->HasOwnMaterial());
  // The new copy is taken from shared. own is still held here, so the new copy cannot reuse its
  // address and the comparison means something.
  EXPECT_NE(a->material(), own);

  // On no scene object and with no material assigned, sharedMaterial() is null until material()
  // creates one, so its callers must handle null.
  MeshRenderer bare;
  EXPECT_EQ(bare.sharedMaterial(), nullptr);
  EXPECT_NE(bare.material(), nullptr);  // a plain white material of its own
}

TEST(MaterialTest, TextureOffsetsAndScalesAreKeptPerProperty) {
  Material m;
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vec2(0, 0));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(1, 1));
  m.SetTextureOffset("_MainTex", Vec2(0.25f, 0));
  m.SetTextureScale("_DetailTex", Vec2(4, 4));
  m.SetTextureOffset("_MainTex", Vec2(0.5f, 0.1f));
  EXPECT_EQ(m.mainTextureOffset(), Vec2(0.5f, 0.1f));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(1, 1));
  EXPECT_EQ(m.GetTextureOffset("_DetailTex"), Vec2(0, 0));
  EXPECT_EQ(m.GetTextureScale("_DetailTex"), Vec2(4, 4));
  // Three sets on two names leave two entries, and the reads add none. An entry made by a scale
  // alone still reads offset (0, 0), and one made by an offset alone reads scale (1, 1).
  EXPECT_EQ(m.textureTransforms.size(), 2u);

  auto copy = m.Clone();
  copy->SetTextureOffset("_MainTex", Vec2(0.9f, 0));
  EXPECT_EQ(m.mainTextureOffset(), Vec2(0.5f, 0.1f));
}

// ---- colour spaces ---------------------------------------------------------------------------

TEST(ColorSpaceTest, SrgbCurveBothWays) {
  // 0.04045 is where the sRGB curve passes from its straight part to its power part: 0.04045 /
  // 12.92 = 0.0031308.
  struct {
    float gamma, linear;
  } table[] = {
      {0.0f, 0.0f}, {1.0f, 1.0f}, {0.04045f, 0.0031308f}, {0.5f, 0.2140411f}, {0.7353570f, 0.5f}, {0.2f, 0.0331048f},
  };
  for (auto e : table) {
    EXPECT_NEAR(GammaToLinear(e.gamma), e.linear, 2e-6f) << e.gamma;
    EXPECT_NEAR(LinearToGamma(e.linear), e.gamma, 2e-6f) << e.linear;
  }
  // Values above 1 (bloom thresholds) follow the same curve; alpha is left alone.
  EXPECT_NEAR(LinearToGamma(GammaToLinear(1.1f)), 1.1f, 1e-5f);
  Color c = GammaToLinear(Color{0.5f, 1.0f, 0.0f, 0.5f});
  EXPECT_NEAR(c.r, 0.2140411f, 2e-6f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(LinearToGamma(c).a, 0.5f);
}

// ---- sprite renderers ------------------------------------------------------------------------

TEST(SpriteRendererTest, BoundsFollowSpritePivotAndTransform) {
  App app;
  auto sprite = std::make_shared<Sprite>();
  sprite->rect = Vec4(0, 0, 200, 100);
  sprite->pixelsPerUnit = 100;
  sprite->pivot = Vec2(0, 0);  // lower-left corner at the object's origin
  auto* r = app.scene().CreateObject("Icon")->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->transform()->SetPosition(Vec3(1, 2, 0));
  r->transform()->SetLocalScale(Vec3(2, 2, 2));
  // 200 x 100 pixels at 100 per unit is 2 x 1 units, and the scale makes it 4 x 2. From the pivot
  // at (1, 2) it reaches (5, 4), which gives centre (3, 3) and extents (2, 1).
  Bounds b = r->bounds();
  EXPECT_EQ(b.center(), Vec3(3, 3, 0));
  EXPECT_EQ(b.extents(), Vec3(2, 1, 0));

  // The same 4 units now run left from x = 1 to x = -3, so the centre moves to -1 and y stays.
  r->flipX = true;  // mirrored about the pivot
  EXPECT_EQ(r->bounds().center(), Vec3(-1, 3, 0));

  // Opacity set through the interface lands in the alpha of color, so fading a sprite overwrites
  // any alpha set there before.
  Fadeable& fade = *r;
  fade.SetOpacity(0.25f);
  EXPECT_FLOAT_EQ(r->color.a, 0.25f);
  EXPECT_FLOAT_EQ(fade.GetOpacity(), 0.25f);

  // With no sprite there is nothing to measure, and bounds() gives a zero size instead of failing.
  SpriteRenderer empty;
  EXPECT_EQ(empty.bounds().extents(), Vec3(0));
}

// ---- post-processing profile -----------------------------------------------------------------

TEST(PostProcessProfileTest, LoadsFromJson) {
  PostProcessProfile p;
  std::string err;
  // Fixed choices are stored as numbers: tonemapper 1 is Aces, colour wheel mode 0 is Linear,
  // sampleCount 16 is High. Renumbering an enumerator would change what existing profiles mean.
  ASSERT_TRUE(testing_support::LoadAssetFromJson(p, Json::parse(R"({
    "type": "PostProcessProfile",
    "bloom": {"active": true, "settings": {"intensity": 2.5, "threshold": 0.9, "antiFlicker": true,
                                           "lensDirtTexture": "textures/dirt.png"}},
    "colorGrading": {"active": true, "settings": {
      "tonemapping": {"tonemapper": 1},
      "basic": {"saturation": 1.2},
      "channelMixer": {"red": [0.9, 0.1, 0]},
      "colorWheels": {"mode": 0, "lift": [0.1, 0.0, 0.0, 0.5]},
      "curves": {"master": {"keys": [{"time": 0, "value": 0.1}, {"time": 1, "value": 0.9}]}}}},
    "vignette": {"active": true, "settings": {"mode": 1, "color": "#102030", "mask": "textures/mask.png"}},
    "ambientOcclusion": {"settings": {"sampleCount": 16}},
    "dithering": {"active": true}
  })"), err)) << err;
  EXPECT_TRUE(p.bloom.active);
  EXPECT_FLOAT_EQ(p.bloom.settings.intensity, 2.5f);
  EXPECT_TRUE(p.bloom.settings.antiFlicker);
  EXPECT_EQ(p.bloom.settings.lensDirtTexture, "textures/dirt.png");
  EXPECT_FLOAT_EQ(p.bloom.settings.softKnee, 0.5f);  // unnamed settings keep their defaults
  EXPECT_EQ(p.colorGrading.settings.tonemapping.tonemapper, Tonemapper::Aces);
  EXPECT_EQ(p.colorGrading.settings.channelMixer.red, Vec3(0.9f, 0.1f, 0));
  EXPECT_EQ(p.colorGrading.settings.colorWheels.mode, ColorWheelMode::Linear);
  EXPECT_FLOAT_EQ(p.colorGrading.settings.colorWheels.lift.a, 0.5f);
  // An ASSERT, because the next line indexes keys[1].
  ASSERT_EQ(p.colorGrading.settings.curves.master.keys.size(), 2u);
  EXPECT_FLOAT_EQ(p.colorGrading.settings.curves.master.keys[1].value, 0.9f);
  EXPECT_EQ(p.vignette.settings.mode, VignetteMode::Masked);
  // Green is the middle pair of "#102030": 0x20 is 32, and 32 / 255 is about 0.125.
  EXPECT_NEAR(p.vignette.settings.color.g, 32 / 255.0f, 1e-6f);
  // Giving settings does not turn an effect on; without "active" it stays off.
  EXPECT_FALSE(p.ambientOcclusion.active);
  EXPECT_EQ(p.ambientOcclusion.settings.sampleCount, AmbientOcclusionSamples::High);
  EXPECT_TRUE(p.dithering.active);
  EXPECT_FALSE(p.grain.active);

  PostProcessProfile bad;
  // An unknown key makes the load fail, so a misspelled setting cannot silently keep its default,
  // and the message names the key.
  EXPECT_FALSE(testing_support::LoadAssetFromJson(bad, Json::parse(R"({"bloom": {"settings": {"intensty": 1}}})"), err));
  EXPECT_NE(err.find("intensty"), std::string::npos) << err;
}

TEST(PostProcessProfileTest, CloneIsDeepAndStartsWithTheSameLook) {
  auto base = std::make_shared<PostProcessProfile>();
  base->path = "profiles/park.json";
  base->colorGrading.active = true;
  // The curve already holds two keys by default, so this one lands at index 2.
  base->colorGrading.settings.curves.red.keys.push_back({0.5f, 0.4f, 1, 1});
  auto copy = base->Clone();
  // SameLook leaves path out of account: the clone's is empty, the base's is not, and they still
  // match.
  EXPECT_TRUE(copy->SameLook(*base));
  EXPECT_TRUE(copy->path.empty());

  copy->colorGrading.settings.curves.red.keys[2].value = 0.9f;
  copy->bloom.active = true;
  copy->bloom.settings.SetThresholdLinear(0.5f);
  EXPECT_FALSE(copy->SameLook(*base));
  EXPECT_FLOAT_EQ(base->colorGrading.settings.curves.red.keys[2].value, 0.4f);
  EXPECT_FALSE(base->bloom.active);
  EXPECT_FLOAT_EQ(base->bloom.settings.threshold, 1.1f);
  EXPECT_NEAR(copy->bloom.settings.thresholdLinear(), 0.5f, 1e-6f);

  // The camera's stack holds whichever profile it is given; copies of the camera share it.
  App app;
  auto* stack = app.scene().CreateObject("Camera")->AddComponent<PostProcessStack>();
  // The pointer is shared and the profile is not cloned, so an edit made through one camera shows
  // in the other. A camera that needs its own look needs a Clone() first.
  stack->profile = copy;
  auto* other = app.scene().Instantiate(*stack->sceneObject())->GetComponent<PostProcessStack>();
  EXPECT_EQ(other->profile, copy);
}

}  // namespace
