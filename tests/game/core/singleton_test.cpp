/*
 * Runs the singleton bases through small classes to show where each gets its instance: made on
 * demand, found in the scene, created as an empty object or loaded from a template. The held
 * pointers are static and shared between tests, while each fixture has its own App, so the tests
 * rely on a destroyed component being released. Log captures check the message given when an
 * instance is missing or doubled.
 */
#include "game/core/singleton.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"

using namespace park;

namespace {

class Counter : public Singleton<Counter> {
 public:
  int initializeCalls = 0;
  // Counts and then passes the call on, so the base set-up still runs.
  void Initialize() override {
    initializeCalls++;
    Singleton<Counter>::Initialize();
  }
  bool Initialized() const { return initialized; }
};

class Bound : public SingletonBind<Bound> {
  JP_COMPONENT(Bound)
 public:
  int awakes = 0;
  // Reads the held reference without the scene search and error message that Instance brings, so a
  // test can see that it is empty.
  static Bound* Held() { return instance.Get(); }

 protected:
  void OnAwake() override { awakes++; }
};

class Free : public SingletonFree<Free> {
  JP_COMPONENT(Free)
 protected:
  void OnAwake() override {}
};

class FromTemplate : public SingletonResources<FromTemplate> {
  JP_COMPONENT(FromTemplate)
 protected:
  void OnAwake() override {}
};

class Lasting : public SingletonBindAlive<Lasting> {
  JP_COMPONENT(Lasting)
 protected:
  void OnAwake() override {}
};

struct SingletonTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
};

TEST(PlainSingletonTest, MadeOnceAndInitializedOnce) {
  Counter& a = Counter::Instance();
  Counter& b = Counter::Instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.initializeCalls, 1);
  EXPECT_TRUE(a.Initialized());
}

TEST_F(SingletonTest, SecondComponentDestroysItsOwnObjectWithoutAwaking) {
  auto* first = scene.CreateObject("First")->AddComponent<Bound>();
  engine::LogCapture log;
  engine::SceneObject* secondObject = scene.CreateObject("Second");
  // Taken before AddComponent, because adding the duplicate destroys this object during the call.
  // Afterwards the raw pointers must not be followed; the Ref turns empty instead.
  engine::Ref<engine::SceneObject> secondRef(secondObject);
  auto* second = secondObject->AddComponent<Bound>();
  engine::Ref<Bound> secondComponent(second);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[MonoSingleton] Class Bound is initialized multiple times"));
  EXPECT_FALSE(secondRef);
  EXPECT_FALSE(secondComponent);
  EXPECT_EQ(first->awakes, 1);
  EXPECT_EQ(Bound::Instance(), first);  // the duplicate leaves the held instance alone
}

TEST_F(SingletonTest, BindFindsTheSceneComponentOrReportsIt) {
  engine::LogCapture log;
  EXPECT_EQ(Bound::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Singleton] Class Bound must be added to scene before run!"));
  // The failed lookup above must not be remembered: a component added later has to be found.
  auto* b = scene.CreateObject("B")->AddComponent<Bound>();
  EXPECT_EQ(Bound::Instance(), b);
  scene.Destroy(b->sceneObject());
  EXPECT_EQ(Bound::Held(), nullptr);  // destroying the instance releases it
  auto* again = scene.CreateObject("Again")->AddComponent<Bound>();
  EXPECT_EQ(Bound::Instance(), again);
  EXPECT_EQ(again->awakes, 1);
}

TEST_F(SingletonTest, BindCanHoldAComponentBeforeItWakes) {
  scene.BeginBuild();
  auto* b = scene.CreateObject("B")->AddComponent<Bound>();
  // Here the scene search finds a component that has not woken. When it wakes in EndBuild it must
  // recognise itself as the held instance, or it would destroy its own object as a duplicate.
  EXPECT_EQ(Bound::Instance(), b);
  scene.EndBuild();
  EXPECT_EQ(b->awakes, 1);
  EXPECT_TRUE(b->sceneObject()->IsAlive());
}

TEST_F(SingletonTest, FreeMakesAnEmptyObjectWhenNoneExists) {
  engine::LogCapture log;
  Free* f = Free::Instance();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[Singleton] Class Free not found! Create empty instance"));
  EXPECT_EQ(f->sceneObject()->name, "Free");
  EXPECT_EQ(Free::Instance(), f);
  // The count shows that the second Instance call reused the object and did not create and report
  // another.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
}

TEST_F(SingletonTest, ResourcesLoadFromAFolderNamedAfterTheClass) {
  EXPECT_EQ(FromTemplate::PrefabPath(), "Prefabs/FromTemplate/FromTemplate");
  engine::LogCapture log;
  EXPECT_EQ(FromTemplate::Instance(), nullptr);
  // The path repeats the class name as folder and file, and the loader's message shows it with
  // .json added. A missing template gives null, not an empty object as with Free.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[FromTemplate] Wrong resources path: Prefabs/FromTemplate/FromTemplate.json!"));
}

TEST_F(SingletonTest, AliveVariantsSurviveSceneLoads) {
  auto* l = scene.CreateObject("L")->AddComponent<Lasting>();
  EXPECT_TRUE(l->sceneObject()->keepOnLoad);
  auto* root = scene.CreateObject("Root");
  engine::LogCapture log;
  // The flag that keeps an object through loads belongs on a root, so a component under a parent
  // is warned about.
  scene.CreateObject("Child", &root->transform())->AddComponent<Lasting>();  // a duplicate, under a parent
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is not on a root object"));
}

}  // namespace
