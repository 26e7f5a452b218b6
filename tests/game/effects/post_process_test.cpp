/*
 * Checks how strongly a volume acts at a point and what a camera's receiver makes of that factor.
 * The factor is 0 at the outer boundary and 1 in the inner core; the receiver uses it to blend the
 * volume's settings over the camera's own. At its start the receiver puts another profile in place
 * of the stack's, blends into that one and leaves `base` as it was, so that ResetValues can return
 * to it. Tests ask for factors directly, call SetValues by hand, or move the camera and let the
 * physics steps do it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/engine.hpp"
#include "engine/render/post_process_stack.hpp"
#include "game/effects/post_process_volume.hpp"
#include "game/effects/post_process_volume_receiver.hpp"

namespace {

using engine::Vec3;

// What the camera draws: the same effects on, with the same settings; the settings of an effect
// that is off do not show.
bool SameVisibleLook(const engine::PostProcessProfile& a, const engine::PostProcessProfile& b) {
  // Each effect has its own settings type, so the lambda is generic. Settings are compared only
  // when both effects are on.
  auto same = [](const auto& x, const auto& y) { return x.active == y.active && (!x.active || x.settings == y.settings); };
  return same(a.antialiasing, b.antialiasing) && same(a.ambientOcclusion, b.ambientOcclusion) &&
         same(a.screenSpaceReflection, b.screenSpaceReflection) && same(a.depthOfField, b.depthOfField) &&
         same(a.motionBlur, b.motionBlur) && same(a.eyeAdaptation, b.eyeAdaptation) && same(a.bloom, b.bloom) &&
         same(a.colorGrading, b.colorGrading) && same(a.userLut, b.userLut) &&
         same(a.chromaticAberration, b.chromaticAberration) && same(a.grain, b.grain) &&
         same(a.vignette, b.vignette) && same(a.dithering, b.dithering);
}

// A volume at the origin with both shapes, and a camera with a base profile and a receiver.
struct PostProcessTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  park::PostProcessVolume* volume = nullptr;
  park::PostProcessVolumeReceiver* receiver = nullptr;
  engine::PostProcessStack* stack = nullptr;
  std::shared_ptr<engine::PostProcessProfile> base = std::make_shared<engine::PostProcessProfile>();

  // The camera stands at x = 100 by default, well outside the volume, so nothing blends until a
  // test calls the receiver or moves the camera.
  void Build(park::VolumeShape shape, Vec3 outer, Vec3 inner, float outerRadius = 5, float innerRadius = 2,
             Vec3 cameraAt = Vec3(100, 0, 0)) {
    scene.BeginBuild();
    engine::SceneObject* v = scene.CreateObject("Volume");
    volume = v->AddComponent<park::PostProcessVolume>();
    volume->_boxCollider = v->AddComponent<engine::BoxCollider>();
    volume->_sphereCollider = v->AddComponent<engine::SphereCollider>();
    volume->ShapeOfVolume = shape;
    volume->OuterBoxSize = outer;
    volume->InnerBoxSize = inner;
    volume->OuterSphereRadius = outerRadius;
    volume->InnerSphereRadius = innerRadius;
    volume->bloom.active = true;
    volume->bloom.settings.intensity = 4;
    volume->bloom.settings.threshold = 0.5f;
    volume->bloom.settings.antiFlicker = true;
    volume->bloom.settings.lensDirtTexture = "textures/dirt_volume.png";
    volume->screenSpaceReflection.active = true;
    volume->screenSpaceReflection.settings.iterationCount = 100;
    volume->screenSpaceReflection.settings.reflectionQuality = engine::ReflectionQuality::Low;
    // The base leaves vignette off and turns grain on, while the volume does the opposite. This
    // lets the tests see an effect being switched on and another being switched off.
    volume->vignette.active = true;
    volume->vignette.settings.intensity = 0.9f;
    volume->colorGrading.active = true;
    volume->colorGrading.settings.basic.saturation = 0.2f;
    // Emptied so that the volume's curves differ from the base's; otherwise the check that curves
    // stay the base's would prove nothing.
    volume->colorGrading.settings.curves.master.keys.clear();

    base->bloom.active = true;
    base->bloom.settings.intensity = 1;
    base->bloom.settings.threshold = 1.1f;
    base->bloom.settings.lensDirtTexture = "textures/dirt_base.png";
    base->screenSpaceReflection.active = true;
    base->colorGrading.active = true;
    base->grain.active = true;

    engine::SceneObject* cam = scene.CreateObject("Camera");
    cam->transform().SetPosition(cameraAt);
    stack = cam->AddComponent<engine::PostProcessStack>();
    // Must be set before the first frame: a receiver that starts without a profile logs an error
    // and stays idle.
    stack->profile = base;
    // Gives the camera a shape of its own, so that physics can report it entering and leaving the
    // volume.
    cam->AddComponent<engine::SphereCollider>()->radius = 0.1f;
    receiver = cam->AddComponent<park::PostProcessVolumeReceiver>();
    scene.EndBuild();
    app.RunFrames(1);
  }

  // Goes through the stack on each call because the receiver exchanges the profile at its start; a
  // pointer taken earlier would still show the base.
  const engine::PostProcessProfile& Working() const { return *stack->profile; }
};

TEST_F(PostProcessTest, SphereFactorGrowsFromTheOuterBoundaryToTheCore) {
  Build(park::VolumeShape::SPHERE, Vec3(1), Vec3(1), 10, 4);
  struct Case {
    float distance;
    float factor;
  };
  // With radii 10 and 4, distance 7 gives (10 - 7) / (10 - 4) = 0.5. Nearer than 4 the factor
  // stays 1, and beyond 10 it stays 0.
  for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{7, 0.5f}, Case{10, 0}, Case{12, 0}})
    EXPECT_NEAR(volume->GradientPercentage(Vec3(0, 0, c.distance)), c.factor, 1e-6f) << c.distance;
}

TEST_F(PostProcessTest, BoxFactorTakesTheDeepestAxisInTheVolumesOwnFrame) {
  Build(park::VolumeShape::BOX, Vec3(10, 10, 10), Vec3(4, 4, 4));
  // The collider takes its size from OuterBoxSize, and later lines change the collider directly to
  // alter the outer box.
  EXPECT_FLOAT_EQ(volume->_boxCollider->size.x, 10);
  EXPECT_NEAR(volume->GradientPercentage(Vec3(0, 0, 0)), 1, 1e-6f);
  // The half sizes are 5 and 2, so x = 4 gives (5 - 4) / (5 - 2) = 1/3.
  EXPECT_NEAR(volume->GradientPercentage(Vec3(4, 0, 0)), 1.0f / 3.0f, 1e-6f);
  // Here z alone would give (5 - 3.5) / 3 = 0.5. The axis nearest to the outer boundary decides,
  // so the smaller 1/3 from x stands.
  EXPECT_NEAR(volume->GradientPercentage(Vec3(4, 0, 3.5f)), 1.0f / 3.0f, 1e-6f);  // z is less deep
  EXPECT_NEAR(volume->GradientPercentage(Vec3(5, 0, 0)), 0, 1e-6f);

  // Longer along its own z, then turned a quarter about y: world x runs along that z.
  volume->_boxCollider->size = Vec3(10, 10, 20);
  volume->transform()->SetRotation(engine::QuatFromEuler(Vec3(0, 90, 0)));
  // Along the box's own z the half sizes are 10 and 2, giving (10 - 8) / (10 - 2) = 0.25. Without
  // the turn, x = 8 would lie outside the half size of 5 and give 0.
  EXPECT_NEAR(volume->GradientPercentage(Vec3(8, 0, 0)), 0.25f, 1e-5f);

  // A shape value outside the enumeration has no influence anywhere, even at the centre.
  volume->ShapeOfVolume = static_cast<park::VolumeShape>(7);
  EXPECT_EQ(volume->GradientPercentage(Vec3(0, 0, 0)), 0.0f);
}

TEST_F(PostProcessTest, EqualInnerAndOuterSizesGiveOneInsideAndZeroOutsideNeverNaN) {
  // With equal sizes the blend width is 3 - 3 = 0, so the usual division would have a zero
  // divisor, and exactly on the boundary it would be 0 / 0.
  Build(park::VolumeShape::BOX, Vec3(6, 6, 6), Vec3(6, 6, 6), 3, 3);
  EXPECT_EQ(volume->GradientPercentage(Vec3(2.9f, 0, 0)), 1.0f);
  EXPECT_EQ(volume->GradientPercentage(Vec3(3.1f, 0, 0)), 0.0f);
  volume->ShapeOfVolume = park::VolumeShape::SPHERE;
  volume->_sphereCollider->radius = 3;
  EXPECT_EQ(volume->GradientPercentage(Vec3(0, 2.9f, 0)), 1.0f);
  EXPECT_EQ(volume->GradientPercentage(Vec3(0, 3.1f, 0)), 0.0f);
  // The boundary itself may count as inside or outside; only a number is required.
  EXPECT_FALSE(std::isnan(volume->GradientPercentage(Vec3(0, 3, 0))));
}

TEST_F(PostProcessTest, TheBlendInterpolatesSomeSettingsAndTakesOthersFromTheVolumeOrTheBase) {
  Build(park::VolumeShape::BOX, Vec3(10), Vec3(4));
  ASSERT_TRUE(receiver->Ready());
  // The receiver has put its own profile on the stack, so blending cannot write into `base`.
  EXPECT_NE(stack->profile, base);

  // At factor 1 interpolated settings equal the volume's.
  receiver->SetValues(*volume, 1);
  EXPECT_FLOAT_EQ(Working().bloom.settings.intensity, 4);
  EXPECT_NEAR(Working().bloom.settings.threshold, 0.5f, 1e-5f);
  EXPECT_EQ(Working().screenSpaceReflection.settings.iterationCount, 100);
  EXPECT_FLOAT_EQ(Working().colorGrading.settings.basic.saturation, 0.2f);

  // On the outer boundary: interpolated settings are the base's, the others already the volume's.
  receiver->SetValues(*volume, 0);
  EXPECT_FLOAT_EQ(Working().bloom.settings.intensity, 1);
  EXPECT_NEAR(Working().bloom.settings.threshold, 1.1f, 1e-5f);
  EXPECT_TRUE(Working().bloom.settings.antiFlicker);
  EXPECT_EQ(Working().screenSpaceReflection.settings.reflectionQuality, engine::ReflectionQuality::Low);
  // The base never sets this count, so 256 is the default of a new profile.
  EXPECT_EQ(Working().screenSpaceReflection.settings.iterationCount, 256);
  EXPECT_TRUE(Working().vignette.active);

  // Half way; integers truncate; textures and curves stay the base's.
  receiver->SetValues(*volume, 0.5f);
  EXPECT_FLOAT_EQ(Working().bloom.settings.intensity, 2.5f);
  // Halfway between 256 and 100 lies 178.
  EXPECT_EQ(Working().screenSpaceReflection.settings.iterationCount, 178);
  EXPECT_EQ(Working().bloom.settings.lensDirtTexture, "textures/dirt_base.png");
  EXPECT_EQ(Working().colorGrading.settings.curves, base->colorGrading.settings.curves);
  // The threshold is averaged in linear light, not in the stored gamma values, whose plain mean
  // would be 0.8.
  const float linear = (engine::GammaToLinear(1.1f) + engine::GammaToLinear(0.5f)) / 2;
  EXPECT_NEAR(Working().bloom.settings.thresholdLinear(), linear, 1e-5f);
  // An effect the volume leaves off is off.
  EXPECT_FALSE(Working().grain.active);
  EXPECT_EQ(receiver->bloom, Working().bloom.settings);

  // Factors outside 0..1 clamp.
  receiver->SetValues(*volume, 7);
  EXPECT_FLOAT_EQ(Working().bloom.settings.intensity, 4);

  receiver->ResetValues();
  // Compares the visible look and not the whole profile, since an effect that is off again may
  // keep settings left by the blend.
  EXPECT_TRUE(SameVisibleLook(Working(), *base));
  EXPECT_FALSE(Working().vignette.active);
  EXPECT_EQ(base->bloom.settings.intensity, 1);  // the base is never touched
}

TEST_F(PostProcessTest, WalkingThroughTheVolumeBlendsAndLeavingRestoresTheBaseInTheSameStep) {
  Build(park::VolumeShape::BOX, Vec3(10), Vec3(4));
  engine::Transform* cam = receiver->transform();
  cam->SetPosition(Vec3(4, 0, 0));
  app.RunFrames(3);
  // At x = 4 the factor is 1/3, so the intensity moves from 1 a third of the way to 4 and becomes
  // 2.
  EXPECT_NEAR(Working().bloom.settings.intensity, 1 + 3.0f * (1.0f / 3.0f), 1e-4f);
  cam->SetPosition(Vec3(0, 0, 0));
  app.RunFrames(3);
  EXPECT_NEAR(Working().bloom.settings.intensity, 4, 1e-4f);

  cam->SetPosition(Vec3(20, 0, 0));
  // The first physics step after the move sees the exit and restores everything, the effects
  // the volume had switched off included.
  EXPECT_FALSE(Working().grain.active);
  EXPECT_TRUE(app.RunUntil(3, [&] { return SameVisibleLook(Working(), *base); }));
  EXPECT_TRUE(Working().grain.active);
}

TEST_F(PostProcessTest, ACameraWithoutAProfileLeavesTheReceiverIdle) {
  scene.BeginBuild();
  engine::SceneObject* cam = scene.CreateObject("Camera");
  cam->AddComponent<engine::PostProcessStack>();
  // Created before the build ends, so that the error logged at the receiver's start is caught.
  engine::LogCapture log;
  receiver = cam->AddComponent<park::PostProcessVolumeReceiver>();
  scene.EndBuild();
  app.RunFrames(1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No Post ProcessingProfile added to camera!"));
  EXPECT_FALSE(receiver->Ready());
  // This volume belongs to no scene object, and an idle receiver must return without using it.
  park::PostProcessVolume lonely;
  receiver->SetValues(lonely, 1);  // nothing to blend into
  receiver->ResetValues();
}

TEST_F(PostProcessTest, AVolumeResetsItsRecordsFromItsResetProfile) {
  Build(park::VolumeShape::BOX, Vec3(10), Vec3(4));
  {
    engine::LogCapture log;
    // With no reset profile the call logs an error and leaves the volume's records alone, hence
    // the intensity of 4 from Build.
    volume->ResetValues();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No ProfileEntered"));
    EXPECT_FLOAT_EQ(volume->bloom.settings.intensity, 4);
  }
  volume->_ResetProfile = base;
  volume->ResetValues();
  EXPECT_EQ(volume->bloom, base->bloom);
  EXPECT_EQ(volume->grain, base->grain);
}

}  // namespace
