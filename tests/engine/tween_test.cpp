/*
 * Drives tweens through an App one frame at a time and checks the values they write, when their
 * completion actions run and what ends them early. The fixture gives each test an app with one
 * object, and tweens made through the static Tween calls are stepped by that app's frames. At 1/60
 * s per frame, the expected values can be worked out by hand from the ease and the number of
 * frames. The ease and curve tests need no app and call EaseValue and Evaluate directly.
 */
#include "engine/reflect/json.hpp"
#include "engine/tween/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "support/test_components.hpp"

using namespace engine;

namespace {

// A sprite-like component whose opacity tweens can animate.
class FadeProbe : public Component, public Fadeable {
  JP_COMPONENT(FadeProbe)
 public:
  float opacity = 1;
  int* writes = nullptr;  // counted outside, so a test can look after the component is freed
  float GetOpacity() const override { return opacity; }
  void SetOpacity(float o) override {
    opacity = o;
    if (writes) ++*writes;
  }
};

struct TweenTest : ::testing::Test {
  // Declared first because obj and tr are initialized from it; members are built in the order of
  // their declaration.
  App app;
  SceneObject* obj = app.scene().CreateObject("Item");
  // A plain pointer into obj, so it must not be used once a test has destroyed the object.
  Transform* tr = &obj->transform();
  // Frames until `seconds` of game time have passed at 1/60 s per frame.
  static int Frames(double seconds) { return static_cast<int>(std::lround(seconds * 60)); }
};

// ---- eases -------------------------------------------------------------------------------------

TEST(EaseTest, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expect;
  };
  // Back eases leave the range from 0 to 1: InBack at 0.5 is 2.70158 * 0.125 - 1.70158 * 0.25 =
  // -0.0876975. The two OutBounce rows fall on different arcs: 0.2 lies on the first, where 7.5625
  // * 0.04 = 0.3025, and 0.5 on the second.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},      {Ease::InSine, 0.5f, 0.2928932f},  {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InQuad, 0.5f, 0.25f},   {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBack, 0.25f, -0.0996818f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.2f, 0.3025f},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expect, 1e-5) << static_cast<int>(c.ease) << " at " << c.t;
  // Every ease starts at 0 and ends exactly at 1, and clamps its time.
  for (int e = 0; e <= static_cast<int>(Ease::OutBounce); ++e) {
    // The loop casts the numbers from 0 to OutBounce, so an ease declared after OutBounce would
    // not be covered here.
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.5f), 1.0f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), -0.5f), 0.0f) << e;
  }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndIsExact) {
  int done = 0;
  Vec3 atCompletion(0);
  Tween t = Tween::MoveLocal(tr, Vec3(10, 0, 0), 1.0).OnComplete([&] {
    done++;
    atCompletion = tr->localPosition();
  });
  // 30 frames are half of the one-second duration, where OutQuad has covered 0.75 of the way.
  app.RunFrames(30);
  EXPECT_NEAR(tr->localPosition().x, 7.5f, 1e-3);  // OutQuad at half time
  EXPECT_TRUE(t.IsActive());
  app.RunFrames(30);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(atCompletion, Vec3(10, 0, 0));  // written before the action ran
  app.RunFrames(10);
  EXPECT_EQ(done, 1);
  // A finished tween also leaves the app's list, so the list does not grow with each one played.
  EXPECT_EQ(app.tweens().Count(), 0u);
}

// ---- start value, axes, overlap ----------------------------------------------------------------

TEST_F(TweenTest, OneAxisTweensWriteOnlyTheirAxis) {
  tr->SetLocalPosition(Vec3(1, 2, 3));
  // Axes are numbered 0 for x, 1 for y and 2 for z. The two tweens share one position, so each has
  // to keep the component the other writes.
  Tween::MoveLocalAxis(tr, 1, 12, 0.5).SetEase(Ease::Linear);
  Tween::MoveLocalAxis(tr, 0, -9, 0.25).SetEase(Ease::Linear);
  app.RunFrames(Frames(0.25));
  EXPECT_NEAR(tr->localPosition().x, -9, 1e-4);
  // Half of the y tween has passed: 2 + (12 - 2) * 0.5 = 7.
  EXPECT_NEAR(tr->localPosition().y, 7, 1e-3);
  EXPECT_EQ(tr->localPosition().z, 3);
  app.RunFrames(Frames(0.25));
  EXPECT_EQ(tr->localPosition(), Vec3(-9, 12, 3));

  // World axis under a moved parent: the world height changes, the world x and z stay.
  SceneObject* parent = app.scene().CreateObject("Parent");
  parent->transform().SetPosition(Vec3(5, 1, 0));
  // The quarter turn makes the local x and z differ from the world's, so a tween that mixed up the
  // two spaces would show in the checks below.
  parent->transform().SetEulerAngles(Vec3(0, 90, 0));
  tr->SetParent(&parent->transform(), true);
  // Read after the reparenting, so the comparison covers just what the tween does.
  Vec3 before = tr->position();
  Tween::MoveAxis(tr, 1, 0.5f, 0.2);
  app.RunFrames(Frames(0.2));
  EXPECT_NEAR(tr->position().x, before.x, 1e-4);
  EXPECT_NEAR(tr->position().y, 0.5f, 1e-4);
  EXPECT_NEAR(tr->position().z, before.z, 1e-4);
  EXPECT_EQ(tr->parent(), &parent->transform());
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  Tween t = Tween::MoveLocalAxis(tr, 1, 10, 1.0).SetEase(Ease::Linear).SetDelay(0.5);
  app.RunFrames(10);
  tr->SetLocalPosition(Vec3(0, 5, 0));  // moved by someone else during the delay
  // 10 + 19 = 29 frames have passed after this, one short of the 30 that the delay takes.
  app.RunFrames(Frames(0.5) - 11);
  EXPECT_FALSE(t.HasStarted());
  app.Frame();  // the delay ends exactly here
  EXPECT_TRUE(t.HasStarted());
  // On its first step the tween reads 5 as its start and has covered no distance yet, so the value
  // is unchanged.
  EXPECT_EQ(tr->localPosition().y, 5);
  app.RunFrames(Frames(0.5));
  EXPECT_TRUE(t.HasStarted());
  // Half way from the 5 read at the end of the delay to 10; a start read at creation would give 5.
  EXPECT_NEAR(tr->localPosition().y, 7.5f, 1e-3);
}

TEST_F(TweenTest, OverlappingTweensBothRunAndTheLastStartedDecidesTheEnd) {
  Tween a = Tween::MoveLocalAxis(tr, 0, 10, 0.5).SetEase(Ease::Linear);
  app.RunFrames(Frames(0.25));
  float mid = tr->localPosition().x;
  EXPECT_NEAR(mid, 5, 1e-3);
  Tween b = Tween::MoveLocalAxis(tr, 0, -10, 0.5).SetEase(Ease::Linear);
  app.Frame();
  // In the frame b starts, a writes first and b starts from a's new value.
  float aValue = 10 * 16.0f / 30.0f;
  // a is on frame 16 of 30, at 5.3333. b then takes the first of its 30 steps from there towards
  // -10: 5.3333 - 15.3333 / 30 = 4.8222.
  EXPECT_NEAR(tr->localPosition().x, aValue + (-10 - aValue) / 30.0f, 1e-3);
  EXPECT_TRUE(a.IsActive());
  app.RunFrames(Frames(0.25));
  EXPECT_FALSE(a.IsActive());
  EXPECT_TRUE(b.IsActive());
  app.RunFrames(Frames(0.25));
  EXPECT_FALSE(b.IsActive());
  // b started last, so it writes last in each shared frame and goes on alone after a has ended.
  EXPECT_EQ(tr->localPosition().x, -10);
}

TEST_F(TweenTest, TweensApplyInTheOrderTheyStartedNotTheOrderTheyWereMade) {
  std::vector<std::string> log;
  auto* owner = obj->AddComponent<testing_support::Recorder>();
  // The name is copied into each setter because the parameter ends with the call, while the log is
  // shared by reference.
  auto logger = [&](const char* name) { return [&log, name](float) { log.push_back(name); }; };
  Tween::Value(owner, 0, 1, 1.0, logger("late")).SetDelay(0.1);  // made first, starts after the others
  Tween::Value(owner, 0, 1, 1.0, logger("first"));
  // A value tween may have no target; it then runs without an object whose end would stop it.
  Tween::Value(nullptr, 0, 1, 1.0, logger("second"));
  app.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  app.RunFrames(Frames(0.1) - 1);
  // Six frames have covered the 0.1 s delay. Clearing the log leaves just the next frame to
  // compare, in which "late" comes last although it was made first.
  log.clear();
  app.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "late"}));
}

// ---- lifetime and completion -------------------------------------------------------------------

TEST_F(TweenTest, TweensDieWithTheirTarget) {
  auto* probe = obj->AddComponent<FadeProbe>();
  SceneObject* other = app.scene().CreateObject("Other");
  int completions = 0, setterCalls = 0, fadeWrites = 0;
  probe->writes = &fadeWrites;
  Tween move = Tween::MoveLocal(tr, Vec3(5), 1.0).OnComplete([&] { completions++; });
  Tween fade = Tween::Fade(probe, 0, 1.0).OnComplete([&] { completions++; });
  Tween value = Tween::Value(probe, 0, 1, 1.0, [&](float) { setterCalls++; }).OnComplete([&] { completions++; });
  Tween survivor = Tween::MoveLocal(&other->transform(), Vec3(1), 0.5);
  app.RunFrames(5);
  // A running tween writes once per frame, so five frames give five writes.
  EXPECT_EQ(fadeWrites, 5);

  app.scene().Destroy(probe);  // the component only: its fade and value tweens die, the move lives
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(value.IsActive());
  EXPECT_TRUE(move.IsActive());
  int callsBefore = setterCalls;
  app.RunFrames(5);
  EXPECT_EQ(setterCalls, callsBefore);
  EXPECT_EQ(fadeWrites, 5);

  // Destroying the object takes its transform along, and with it the target of the move.
  app.scene().Destroy(obj);
  EXPECT_FALSE(move.IsActive());
  app.RunFrames(Frames(1.0));
  // Losing the target is not completion: no action runs, even after the full second has passed.
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(survivor.IsActive());
  EXPECT_EQ(other->transform().localPosition(), Vec3(1));
  EXPECT_EQ(app.tweens().Count(), 0u);
}

TEST_F(TweenTest, CompletionRunsOnceAndMayStartAndKillTweens) {
  int done = 0;
  bool victimCompleted = false;
  // Declared ahead of the action that assigns it, so the test can look at the new tween after the
  // tick.
  Tween follow;
  Tween victim = Tween::Scale(tr, Vec3(3), 1.0).OnComplete([&] { victimCompleted = true; });
  Tween first = Tween::MoveLocalAxis(tr, 0, 1, 0.1);
  first.OnComplete([&] {
    done++;
    first.Kill(true);  // a kill of itself from its own action: no second run
    victim.Kill();
    follow = Tween::MoveLocalAxis(tr, 0, 2, 0.1);
  });
  // The action runs inside this tick, so tweens are killed and added while the app is stepping
  // through them.
  app.RunFrames(Frames(0.1));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(victim.IsActive());
  EXPECT_TRUE(follow.IsActive());
  EXPECT_FALSE(follow.HasStarted());  // made during the tick: first step next frame
  EXPECT_EQ(tr->localPosition().x, 1);
  app.RunFrames(Frames(0.1));
  EXPECT_EQ(tr->localPosition().x, 2);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(victimCompleted);

  // Kill(true) on a tween still in its delay: start value read, end written, action once.
  int killed = 0;
  Tween late = Tween::MoveLocalAxis(tr, 2, 4, 1.0).SetDelay(5).OnComplete([&] { killed++; });
  late.Kill(true);
  late.Kill(true);
  EXPECT_EQ(killed, 1);
  // x is 2 from the follow-up tween, y was never moved, and z is the end value that Kill(true)
  // wrote.
  EXPECT_EQ(tr->localPosition(), Vec3(2, 0, 4));
  // All tweens of the object have ended by now, so there is nothing left to count.
  EXPECT_EQ(Tween::KillTweensOf(obj), 0);
}

TEST_F(TweenTest, KillTweensOfAnObjectReachesItsComponents) {
  auto* probe = obj->AddComponent<FadeProbe>();
  int done = 0;
  Tween::MoveLocal(tr, Vec3(1), 1.0).OnComplete([&] { done++; });
  Tween::Fade(probe, 0.2f, 1.0).SetDelay(3).OnComplete([&] { done++; });
  Tween other = Tween::MoveLocal(&app.scene().CreateObject("Other")->transform(), Vec3(1), 1.0);
  EXPECT_TRUE(app.tweens().IsTweening(obj));
  // Both count, the one on the transform and the fade on the component, although the fade is still
  // waiting out its delay.
  EXPECT_EQ(Tween::KillTweensOf(obj, true), 2);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(tr->localPosition(), Vec3(1));
  // The fade never ran a frame, so only the completing kill can have written its end value.
  EXPECT_FLOAT_EQ(probe->opacity, 0.2f);
  EXPECT_TRUE(other.IsActive());
  EXPECT_FALSE(app.tweens().IsTweening(obj));
}

// A floating text: rises, fades after a delay and destroys itself when the fade ends.
TEST_F(TweenTest, FloatingTextRisesFadesAndIsGoneAfterDelayPlusFade) {
  auto* icon = obj->AddComponent<FadeProbe>();
  // Unlike the plain pointer, this reference turns false once the object is gone, so it can be
  // tested after the destruction.
  Ref<SceneObject> text(obj);
  Tween::MoveLocalAxis(tr, 1, 1, 1.0).SetEase(Ease::OutBack);
  Tween::Fade(icon, 0, 1.0).SetDelay(0.5).OnComplete([&] { app.scene().Destroy(obj); });
  float peak = 0;
  for (int i = 0; i < Frames(1.0); ++i) {
    app.Frame();
    peak = std::max(peak, tr->localPosition().y);
  }
  EXPECT_GT(peak, 1.0f);  // overshoot, then settles
  EXPECT_EQ(tr->localPosition().y, 1);
  // After 1.0 s the fade has run for 0.5 s. OutQuad gives 0.75 there, so an opacity going from 1
  // to 0 stands at 0.25.
  EXPECT_NEAR(icon->opacity, 0.25f, 1e-3);  // half way through the fade, default ease
  // 29 more frames end just before 1.5 s, where the delay of 0.5 and the fade of 1.0 are over; the
  // next frame finishes the fade.
  app.RunFrames(Frames(0.5) - 1);
  EXPECT_TRUE(text);
  app.Frame();
  EXPECT_FALSE(text);
}

// ---- rotations and scale -----------------------------------------------------------------------

TEST_F(TweenTest, RotationsAreLocalOrWorldAndTakeTheShortestWay) {
  SceneObject* parent = app.scene().CreateObject("Parent");
  parent->transform().SetEulerAngles(Vec3(0, 90, 0));
  tr->SetParent(&parent->transform(), false);
  SceneObject* sibling = app.scene().CreateObject("Sibling", &parent->transform());
  Transform* st = &sibling->transform();
  st->SetLocalEulerAngles(Vec3(0, 45, 0));

  Tween::Rotate(tr, QuatIdentity(), 0.2, /*world=*/true);
  Tween::Rotate(st, QuatIdentity(), 0.2, /*world=*/false);
  app.RunFrames(Frames(0.2));
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(tr->rotation(), QuatIdentity())), 1, 1e-5);
  // To face the world's way under a parent turned by 90 degrees, the local yaw must be -90, which
  // reads as 270.
  EXPECT_NEAR(tr->localEulerAngles().y, 270, 1e-2);
  EXPECT_NEAR(std::abs(glm::dot(st->localRotation(), QuatIdentity())), 1, 1e-5);
  // The local tween ends at no turn of its own, so what remains is the parent's 90.
  EXPECT_NEAR(st->eulerAngles().y, 90, 1e-2);

  // From 350 to 10 degrees of yaw: through 0, not through 180.
  st->SetLocalEulerAngles(Vec3(0, 350, 0));
  Tween::Rotate(st, QuatFromEuler(Vec3(0, 10, 0)), 1.0).SetEase(Ease::Linear);
  app.RunFrames(Frames(0.5));
  float yaw = st->localEulerAngles().y;
  // The middle lies at 0, which may read as slightly above 0 or slightly below 360, so both are
  // accepted.
  EXPECT_TRUE(yaw < 0.5f || yaw > 359.5f) << yaw;
  app.RunFrames(Frames(0.5));
  EXPECT_NEAR(st->localEulerAngles().y, 10, 1e-2);
}

TEST_F(TweenTest, RotateByAddsAnyAngleAboutALocalAxis) {
  tr->SetLocalEulerAngles(Vec3(90, 0, 0));  // the local y axis is no longer the world's
  Quat start = tr->localRotation();
  // A full turn starts and ends at the same orientation, so a blend between those two would not
  // move at all; the check at half time shows that the angle itself is animated.
  Tween::RotateBy(tr, Vec3(0, 1, 0), 360, 1.0).SetEase(Ease::Linear);
  app.RunFrames(Frames(0.5));
  // The added turn stands on the right of the product, which makes it a turn about the object's
  // own axis.
  Quat half = start * QuatAngleAxis(180, Vec3(0, 1, 0));
  EXPECT_NEAR(std::abs(glm::dot(tr->localRotation(), half)), 1, 1e-4);
  app.RunFrames(Frames(0.5));
  EXPECT_NEAR(std::abs(glm::dot(tr->localRotation(), start)), 1, 1e-5);
}

TEST_F(TweenTest, PunchScalePopsAndReturns) {
  tr->SetLocalScale(Vec3(2));
  float peak = 0;
  Tween t = Tween::PunchScale(tr, Vec3(0.4f), 0.2).SetEase(Ease::Linear);
  // The loop follows the tween to its end, so the peak is taken over all frames.
  while (t.IsActive()) {
    app.Frame();
    peak = std::max(peak, tr->localScale().x);
  }
  // The punch is added to the scale at the start, 2 + 0.4; the tolerance allows for a peak that
  // falls between two frames.
  EXPECT_NEAR(peak, 2.4f, 0.01f);
  EXPECT_EQ(tr->localScale(), Vec3(2));
}

TEST_F(TweenTest, BadArgumentsAreRefusedWithAWarning) {
  LogCapture log;
  EXPECT_FALSE(Tween::MoveLocal(nullptr, Vec3(1), 1).IsActive());
  EXPECT_FALSE(Tween::MoveLocalAxis(tr, 3, 1, 1).IsActive());
  EXPECT_FALSE(Tween::Value(obj, 0, 1, 1, nullptr).IsActive());
  // Each of the three refused calls warns once: no target, an axis outside 0 to 2, and no setter.
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
  EXPECT_EQ(app.tweens().Count(), 0u);
}

// ---- curves ------------------------------------------------------------------------------------

const EasingCurve kArc{{0, 0, 0, 4}, {0.5f, 1.3f, 0, 0}, {1, 1, 0, 0}};

TEST(EasingCurveTest, PassesThroughItsKeysAndClampsOutside) {
  // Outside the keys the nearest key's value holds: -1 gives 0 as at the start, and 2 gives 1 as
  // at the end.
  const std::pair<float, float> cases[] = {{-1, 0}, {0, 0}, {0.5f, 1.3f}, {1, 1}, {2, 1}};
  for (auto [t, v] : cases) EXPECT_FLOAT_EQ(kArc.Evaluate(t), v) << t;
  EXPECT_EQ(EasingCurve().Evaluate(0.5f), 0.0f);
}

TEST(EasingCurveTest, HermiteMiddleValueUsesBothTangents) {
  // A key lists time, value, incoming and outgoing tangent. Between two keys only the first one's
  // outgoing 2 and the second one's incoming -1 count: 0.25 + 0.5 + 0.125 = 0.875.
  EasingCurve c{{0, 0, 0, 2}, {1, 1, -1, 0}};
  // s = 0.5: h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125.
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.125f * 2 + 0.5f * 1 - 0.125f * -1);
  EasingCurve flat{{0, 0, 0, 0}, {1, 1, 0, 0}};
  // With flat tangents the curve is 3t² - 2t³: 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);  // smoothstep
}

// A context without scene or assets: loading a curve must get by with the JSON alone, because path
// and asset requests fail here.
struct NoLoadContext : LoadContext {
  // Drops the work without ever running it, so a load that relied on a later step would come out
  // incomplete.
  void Defer(std::function<bool(LoadContext&, std::string&)>) override {}
  SceneObject* ResolvePath(const std::string&, std::string& err) override {
    err = "no scene";
    return nullptr;
  }
  std::shared_ptr<Asset> LoadAsset(const std::string&, std::string& err) override {
    err = "no assets";
    return nullptr;
  }
  std::shared_ptr<Asset> MakeInlineAsset(const Json&, std::string& err) override {
    err = "no assets";
    return nullptr;
  }
};

TEST(EasingCurveTest, LoadsFromContentWithKeysInAnyOrder) {
  Json j = Json::parse(R"({"keys": [{"time": 1, "value": 1}, {"time": 0, "value": 0, "outTangent": 4},
                                    {"time": 0.5, "value": 1.3}]})");
  NoLoadContext ctx;
  EasingCurve c;
  std::string err;
  ASSERT_TRUE(OpsOf<EasingCurve>().load(&c, j, ctx, err)) << err;
  ASSERT_EQ(c.keys.size(), 3u);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.3f);
  // kArc has the same keys in time order with its other tangents at zero, so agreement here shows
  // that the loaded keys were sorted and that a left-out tangent reads as zero.
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), kArc.Evaluate(0.25f));

  ASSERT_TRUE(TypeRegistry::HasAsset("EasingCurveAsset"));
  auto asset = std::dynamic_pointer_cast<EasingCurveAsset>(TypeRegistry::CreateAsset("EasingCurveAsset"));
  ASSERT_NE(asset, nullptr);
  // The new asset has no keys yet, so this tries the empty case without a file.
  EXPECT_FALSE(asset->OnLoaded(err));  // a curve file without keys is refused
  EXPECT_NE(err.find("at least one key"), std::string::npos);
}

TEST_F(TweenTest, CurveReplacesTheEaseAndGivesTheArc) {
  auto asset = std::make_shared<EasingCurveAsset>();
  asset->curve = kArc;
  tr->SetLocalPosition(Vec3(0, 1, 0));
  Tween t = Tween::MoveLocalAxis(tr, 1, 3, 1.0).SetCurve(asset);
  asset.reset();  // the tween keeps the curve alive
  app.RunFrames(Frames(0.5));
  // The curve value 1.3 scales the distance from 1 to 3, which gives 3.6, and is not cut off at 1.
  EXPECT_NEAR(tr->localPosition().y, 1 + 2 * 1.3f, 1e-3);  // above the target mid-flight
  app.RunFrames(Frames(0.5));
  EXPECT_EQ(tr->localPosition().y, 3);
  // An empty curve leaves the ease in use.
  tr->SetLocalPosition(Vec3(0));
  Tween::MoveLocalAxis(tr, 1, 1, 1.0).SetEase(Ease::Linear).SetCurve(EasingCurve{});
  app.RunFrames(Frames(0.5));
  // Linear gives 0.5 at half time. The default ease would give 0.75, and evaluating the empty
  // curve would give 0.
  EXPECT_NEAR(tr->localPosition().y, 0.5f, 1e-3);
}

}  // namespace
