/*
 * Follows scene objects through waking, starting, frames, deactivation, copying, lookup and
 * destruction, and checks transforms and wired events. Recorder components write their callbacks
 * to a shared journal and count frames in a field, so the order of calls can be compared as a list
 * of strings. Destroying an object takes effect at once for refs and lookups, while its memory
 * goes at the end of the frame. The transform tests compare world values with ones worked out
 * another way, from the parent chain or through the matrix.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/engine.hpp"
#include "engine/reflect/json.hpp"
#include "support/test_components.hpp"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

struct SceneTest : ::testing::Test {
  App app;
  // Bound to app's scene, so it must be declared after app.
  Scene& scene = app.scene();
  // The journal is not part of the fixture, so entries left by an earlier test have to be removed
  // before comparing whole lists.
  void SetUp() override { Journal().clear(); }
};

TEST_F(SceneTest, RefReadsNullAfterDestroyButKeepsIdentity) {
  SceneObject* a = scene.CreateObject("A");
  Ref<SceneObject> r1(a), r2(a);
  auto* comp = a->AddComponent<Recorder>();
  Ref<Recorder> rc(comp);
  scene.Destroy(a);
  EXPECT_FALSE(r1);
  EXPECT_FALSE(rc);
  EXPECT_TRUE(r1 == r2);
  EXPECT_TRUE(r1 == nullptr);
  // Lookup by name loses the object right away, before the frame that frees it.
  EXPECT_EQ(scene.Find("A"), nullptr);
  app.Frame();  // memory freed at the end of the frame; refs stay null
  EXPECT_FALSE(r1);
}

TEST_F(SceneTest, WakeStartAndFrameOrder) {
  SceneObject* a = scene.CreateObject("A");
  auto* r = a->AddComponent<Recorder>();
  r->label = "a";  // set after wake: journal shows the default label for wake
  // On a live object, wake and enable run before AddComponent returns. Start waits for the next
  // frame, so it sees fields set in between and is journalled as "a.start".
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.wake", "r.enabled"}));
  app.Frame();
  EXPECT_EQ(Journal().back(), "a.start");
  // Start and the first frame call fall in the same frame.
  EXPECT_EQ(r->frames, 1);
  a->SetActive(false);
  app.Frame();
  EXPECT_EQ(r->frames, 1);
  EXPECT_EQ(Journal().back(), "a.disabled");
  a->SetActive(true);
  EXPECT_EQ(Journal().back(), "a.enabled");
  scene.Destroy(a);
  EXPECT_EQ(Journal().back(), "a.destroyed");
}

TEST_F(SceneTest, BuiltSceneWakesInExecutionOrderThenSceneOrder) {
  // Execution order belongs to the type, so these three tie and scene order decides.
  TypeRegistry::SetExecutionOrder("Recorder", 0);
  // Nothing wakes until EndBuild, so the labels set in the loop are in place and the journal shows
  // "x.wake" and not the default "r.wake". Each component is woken and enabled before the next one
  // wakes.
  scene.BeginBuild();
  for (const char* n : {"x", "y", "z"}) {
    auto* r = scene.CreateObject(n)->AddComponent<Recorder>();
    r->label = n;
  }
  scene.EndBuild();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"x.wake", "x.enabled", "y.wake", "y.enabled", "z.wake", "z.enabled"}));
}

TEST_F(SceneTest, ObjectMayDeactivateItselfWhileEnabling) {
  scene.BeginBuild();
  auto* r = scene.CreateObject("A")->AddComponent<Recorder>();
  // Works because enabling is held back until EndBuild; outside a build, AddComponent would
  // already have enabled it.
  r->deactivateOnEnable = true;
  scene.EndBuild();
  EXPECT_FALSE(r->sceneObject()->activeSelf());
  app.Frame();
  // An object switched off in the middle of being enabled gets neither its start nor a frame.
  EXPECT_EQ(r->frames, 0);
  EXPECT_FALSE(r->HasStarted());
}

TEST_F(SceneTest, InstantiateRemapsInternalRefsAndKeepsExternal) {
  SceneObject* outside = scene.CreateObject("Outside");
  // The store is a scene whose components do not wake, so a template can be filled in without
  // running any of its behaviour.
  Scene& store = Resources::TemplateStore();
  SceneObject* templ = store.CreateObject("Templ");
  SceneObject* child = store.CreateObject("Child", &templ->transform());
  auto* rootRec = templ->AddComponent<Recorder>();
  auto* childRec = child->AddComponent<Recorder>();
  rootRec->peer = childRec;      // inside the tree
  rootRec->other = outside;      // outside the tree
  childRec->other = templ;       // inside: the root
  rootRec->numbers = {1, 2, 3};
  templ->transform().SetLocalScale(Vec3(2));

  // The position and rotation given here replace the template's own, while its scale of 2 is kept.
  SceneObject* copy = scene.Instantiate(*templ, Vec3(5, 0, 1), QuatFromEuler(Vec3(0, 90, 0)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Templ(Clone)");
  auto* copyRec = copy->GetComponent<Recorder>();
  auto* copyChildRec = copy->transform().Find("Child")->sceneObject()->GetComponent<Recorder>();
  // A ref to something inside the copied tree is redirected to its counterpart in the copy, and a
  // ref leading out of the tree is kept. Without this, the copy's peer would still point at the
  // template's child.
  EXPECT_EQ(copyRec->peer.Get(), copyChildRec);
  EXPECT_EQ(copyRec->other.Get(), outside);
  EXPECT_EQ(copyChildRec->other.Get(), copy);
  EXPECT_EQ(copyRec->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_NEAR(copy->transform().position().x, 5, 1e-5);
  EXPECT_NEAR(copy->transform().localScale().x, 2, 1e-5);
  EXPECT_NEAR(copy->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_TRUE(copyRec->HasWoken());
  EXPECT_FALSE(rootRec->HasWoken());  // templates never wake
  store.Destroy(templ);
}

// Adds nothing to Recorder but a type of its own: a search for Recorder must return it, and a
// search for SubRecorder must leave plain Recorders out.
class SubRecorder : public Recorder {
  JP_COMPONENT(SubRecorder)
};

// Turns search results into their labels in the same order, so that a failed comparison prints
// readable names. The pointers must not be null.
template <class T>
std::vector<std::string> Labels(const std::vector<T*>& found) {
  std::vector<std::string> out;
  for (T* r : found) out.push_back(r->label);
  return out;
}

TEST_F(SceneTest, FindingByTypeGivesLiveComponentsOfTheTypeAndItsSubtypesInSceneOrder) {
  auto make = [&](const char* label, bool sub) {
    SceneObject* o = scene.CreateObject(label);
    Recorder* r = sub ? o->AddComponent<SubRecorder>() : o->AddComponent<Recorder>();
    r->label = label;
    return r;
  };
  make("a", false);
  Recorder* b = make("b", true);
  make("c", false);
  make("d", true);
  Recorder* hidden = make("hidden", false);
  hidden->sceneObject()->SetActive(false);
  scene.Destroy(b->sceneObject());  // from the middle of its type's list
  Recorder* e = make("e", false);
  // The object "e" stays in the scene with its transform, so it still counts in ObjectCount()
  // below.
  scene.Destroy(static_cast<Component*>(e));  // the component alone
  SceneObject* templ = Resources::TemplateStore().CreateObject("Templ");
  templ->AddComponent<SubRecorder>()->label = "copy";
  scene.Instantiate(*templ);
  Resources::TemplateStore().Destroy(templ);

  // Types are merged in scene order and not listed one type after another: d is a SubRecorder, yet
  // it stands between plain and copied objects by its place. Objects that are inactive, such as
  // hidden, appear only when true is passed.
  EXPECT_EQ(Labels(scene.FindObjectsOfType<Recorder>()), (std::vector<std::string>{"a", "c", "d", "copy"}));
  EXPECT_EQ(Labels(scene.FindObjectsOfType<Recorder>(true)), (std::vector<std::string>{"a", "c", "d", "hidden", "copy"}));
  EXPECT_EQ(Labels(scene.FindObjectsOfType<SubRecorder>()), (std::vector<std::string>{"d", "copy"}));
  EXPECT_EQ(scene.FindObjectOfType<Recorder>()->label, "a");
  EXPECT_EQ(scene.FindObjectOfType<SubRecorder>()->label, "d");
  // Every object has its transform, copies included.
  EXPECT_EQ(scene.FindObjectsOfType<Transform>(true).size(), scene.ObjectCount());

  // A type whose every component went, then comes back.
  for (SubRecorder* r : scene.FindObjectsOfType<SubRecorder>(true)) scene.Destroy(r->sceneObject());
  app.Frame();
  EXPECT_EQ(scene.FindObjectOfType<SubRecorder>(), nullptr);
  make("f", true);
  EXPECT_EQ(Labels(scene.FindObjectsOfType<SubRecorder>()), (std::vector<std::string>{"f"}));
  // hidden still exists but is inactive, so it is missing here, and f comes last as the newest
  // object.
  EXPECT_EQ(Labels(scene.FindObjectsOfType<Recorder>()), (std::vector<std::string>{"a", "c", "f"}));
}

TEST_F(SceneTest, DelayedDestroyHappensAfterGameTime) {
  SceneObject* a = scene.CreateObject("A");
  Ref<SceneObject> r(a);
  scene.Destroy(a, 0.5);
  // At 1/60 s a frame, 29 frames make about 0.483 s; the 30th reaches 0.5 s and the object goes.
  app.RunFrames(29);
  EXPECT_TRUE(r);
  app.RunFrames(1);
  EXPECT_FALSE(r);
}

TEST_F(SceneTest, TransformHierarchyAndReparenting) {
  SceneObject* p = scene.CreateObject("P");
  SceneObject* c = scene.CreateObject("C");
  p->transform().SetPosition(Vec3(10, 0, 0));
  p->transform().SetEulerAngles(Vec3(0, 90, 0));
  c->transform().SetPosition(Vec3(10, 0, 5));
  // true keeps the world pose and works out new local values. C lies 5 along world z from P, and
  // seen from a parent turned 90 degrees about y that is -5 along local x.
  c->transform().SetParent(&p->transform(), true);
  EXPECT_NEAR(c->transform().position().z, 5, 1e-4);
  EXPECT_NEAR(c->transform().localPosition().x, -5, 1e-4);
  // false keeps the local values instead, so with no parent the local x of -5 becomes the world x.
  c->transform().SetParent(nullptr, false);
  EXPECT_NEAR(c->transform().position().x, -5, 1e-4);
  // look-at and forward are safe on a zero vector
  Quat before = c->transform().rotation();
  c->transform().LookAt(c->transform().position());
  c->transform().SetForward(Vec3(0));
  EXPECT_FLOAT_EQ(before.w, c->transform().rotation().w);
  EXPECT_EQ(scene.FindByPath("P"), p);
  EXPECT_EQ(scene.Find("C"), c);
}

TEST_F(SceneTest, WorldRotationAndScaleFollowEveryChangeAbove) {
  SceneObject* top = scene.CreateObject("Top");
  SceneObject* mid = scene.CreateObject("Mid", &top->transform());
  SceneObject* leaf = scene.CreateObject("Leaf", &mid->transform());
  SceneObject* other = scene.CreateObject("Other");
  other->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
  other->transform().SetLocalScale(Vec3(5));
  mid->transform().SetLocalEulerAngles(Vec3(0, 30, 0));
  leaf->transform().SetLocalEulerAngles(Vec3(10, 0, 0));
  Transform& t = leaf->transform();
  // What the chain of parents gives, worked out afresh.
  auto expectedRotation = [&] {
    Quat q = t.localRotation();
    // A parent's rotation goes on the left because it is applied after the child's; swapping the
    // factors gives another rotation as soon as the axes differ.
    for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
    return q;
  };
  auto expectedScale = [&] {
    Vec3 s = t.localScale();
    // Scales multiply component by component up the chain, whatever the rotations between. Under
    // Other's 5, Mid's (2, 3, 4) gives the leaf (10, 15, 20).
    for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->localScale();
    return s;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"top turns", [&] { top->transform().SetLocalEulerAngles(Vec3(0, 90, 0)); }},
      {"top moves", [&] { top->transform().SetLocalPosition(Vec3(3, 0, 0)); }},
      {"middle grows", [&] { mid->transform().SetLocalScale(Vec3(2, 3, 4)); }},
      {"top turns in world space", [&] { top->transform().SetRotation(QuatFromEuler(Vec3(45, 0, 0))); }},
      {"middle moves to another parent", [&] { mid->transform().SetParent(&other->transform(), false); }},
      {"the new parent turns", [&] { other->transform().SetLocalEulerAngles(Vec3(0, 0, -30)); }},
      {"the middle is destroyed and leaves its parent", [&] { scene.Destroy(mid); }},
  };
  // The changes add up: each case starts from the hierarchy the earlier ones left, so their order
  // matters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)t.position(), (void)t.rotation(), (void)t.lossyScale();  // what is kept, is kept now
    // The change is made above the leaf, yet the leaf's values read just before must count as out
    // of date. No frame runs in this loop, so t can still be read after mid is destroyed.
    c.change();
    const Quat r = t.rotation(), e = expectedRotation();
    // q and -q are the same rotation, so the sign of the dot product is ignored.
    EXPECT_NEAR(std::abs(glm::dot(r, e)), 1, 1e-5);
    const Vec3 s = t.lossyScale(), es = expectedScale();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], es[i], 1e-5);
  }
}

TEST_F(SceneTest, PointFromARootsPoseMatchesTheMatrixToTheBit) {
  const float inf = std::numeric_limits<float>::infinity();
  // The rows aim at places where a shortcut and the matrix could part: signed zeros, a mirrored
  // scale, infinities that turn into NaN, and sums that lose their small part. In the far row 1e8
  // * 1e8 = 1e16 vanishes beside 3e30, where neighbouring floats are about 3e23 apart.
  struct Case {
    const char* name;
    Vec3 position, euler, scale, point;
    bool parented = false;
  } cases[] = {
      {"walker turned and moved", Vec3(12.25f, 0, -7.5f), Vec3(0, 137, 0), Vec3(1), Vec3(0, 0.9f, 0)},
      {"tilted, scaled, off-centre point", Vec3(-3.1f, 2.7f, 0.3f), Vec3(23, -71, 12), Vec3(0.5f, 2, 3), Vec3(0.2f, -1.3f, 4)},
      {"a coordinate ends on zero", Vec3(0, 1, 0), Vec3(0, 90, 0), Vec3(1), Vec3(0, 0.5f, 0)},
      {"negative zeros", Vec3(-0.0f, 2, -0.0f), Vec3(0, 180, 0), Vec3(1), Vec3(-0.0f, 1, 0)},
      {"a mirrored scale", Vec3(4, 0.5f, -2), Vec3(0, 45, 0), Vec3(-1, 1, 1), Vec3(1, 1, 1)},
      {"far away", Vec3(3e30f, -1e30f, 7), Vec3(10, 20, 30), Vec3(1e8f), Vec3(1e8f, 1, 1)},
      {"an infinite position", Vec3(inf, 0, 1), Vec3(0, 30, 0), Vec3(1), Vec3(0, 1, 0)},
      {"an infinite scale", Vec3(1, 2, 3), Vec3(0, 30, 0), Vec3(inf, 1, 1), Vec3(0, 1, 0)},
      {"an infinite turn", Vec3(1, 2, 3), Vec3(0, inf, 0), Vec3(1), Vec3(0, 1, 0)},
      {"a point at infinity", Vec3(1, 2, 3), Vec3(0, 30, 0), Vec3(1), Vec3(0, inf, 0)},
      {"under a parent", Vec3(1, 2, 3), Vec3(0, 60, 0), Vec3(2), Vec3(0, 1, 0), true},
  };
  // Compares bit patterns because float equality would take -0 for 0 and would never find two NaNs
  // equal. The copy relies on Vec3 being three floats without padding, the same 12 bytes as the
  // array.
  auto bits = [](const Vec3& v) {
    std::array<std::uint32_t, 3> b{};
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  SceneObject* holder = scene.CreateObject("Holder");
  holder->transform().SetLocalPosition(Vec3(5, -1, 2));
  holder->transform().SetLocalEulerAngles(Vec3(0, -20, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two objects in the same pose: one answers from its pose, the other through its matrix.
    Transform* t[2];
    // Each row gets new objects, so neither has a matrix worked out from an earlier question. The
    // loop variable is a reference so that the pointer lands in the array.
    for (Transform*& each : t) {
      each = &scene.CreateObject(c.name, c.parented ? &holder->transform() : nullptr)->transform();
      each->SetLocalPosition(c.position);
      each->SetLocalEulerAngles(c.euler);
      each->SetLocalScale(c.scale);
    }
    // Must come before anything that makes t[0] work out its matrix, or both sides would read a
    // matrix and the comparison would show nothing.
    const Vec3 fromPose = t[0]->TransformPointFromPose(c.point);
    const Vec3 fromMatrix = t[1]->TransformPoint(c.point);
    EXPECT_EQ(bits(fromPose), bits(fromMatrix));
    // The same with the turn worked out beforehand, as a caller keeping it does.
    EXPECT_EQ(bits(t[0]->TransformPointFromPose(c.point, t[0]->PoseTurnOf(c.point))), bits(fromMatrix));
    // Asked again once the matrix is worked out, it reads the matrix.
    EXPECT_EQ(bits(t[1]->TransformPointFromPose(c.point)), bits(fromMatrix));
  }
}

TEST_F(SceneTest, EulerHelpersApplyZThenXThenY) {
  Quat q = QuatFromEuler(Vec3(30, 45, 60));
  // The rightmost factor acts first. The dot product is compared with 1 and not by its absolute
  // value, so q must match in sign too.
  Quat expect = QuatAngleAxis(45, Vec3(0, 1, 0)) * QuatAngleAxis(30, Vec3(1, 0, 0)) * QuatAngleAxis(60, Vec3(0, 0, 1));
  EXPECT_NEAR(glm::dot(q, expect), 1.0f, 1e-5);
  // The angles come back unchanged because x = 30 is far from 90 degrees, where turns about y and
  // z can no longer be told apart.
  Vec3 e = EulerFromQuat(q);
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 60, 1e-3);
}

TEST_F(SceneTest, EventsInvokeWiredActionsAndListeners) {
  SceneObject* a = scene.CreateObject("A");
  auto* r = a->AddComponent<Recorder>();
  Event ev;
  ev.wired.push_back({Ref<SceneObject>(a), "", "Bump", nullptr});
  // The argument is stored as JSON, and 7 is handed to Add when the event is invoked.
  ev.wired.push_back({Ref<SceneObject>(a), "Recorder", "Add", std::make_shared<const Json>(7)});
  int calls = 0;
  ev.Add([&] { calls++; });
  ev.Invoke();
  // No frame runs in this test, so frames changes through the event alone. The two wired actions
  // together add 107 per Invoke, which makes 214 after the second.
  EXPECT_EQ(r->frames, 107);
  EXPECT_EQ(calls, 1);
  ev.RemoveAll();  // run-time listeners only
  ev.Invoke();
  EXPECT_EQ(r->frames, 214);
  EXPECT_EQ(calls, 1);
}

}  // namespace
