/*
 * Checks the event hub: who counts as one listener, in what order listeners are called, how
 * payloads and key types are matched, and what happens when handlers change the list during a
 * dispatch. The small listener types write their names to one shared call log, and the tests
 * compare that log with the expected sequence. Each test has its own hub and starts with an empty
 * log; tests with several phases clear the log in between.
 */
#include "game/core/event_dispatcher.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/core/secured_double.hpp"

using namespace park;

namespace {

// One log for all listeners, so it shows the order between different objects, which separate
// counters could not.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// A plain object (not an engine object): it stays registered until it removes itself.
struct Ear {
  explicit Ear(std::string n = "") : name(std::move(n)) {}
  std::string name;
  int count = 0;
  // Keeps addresses, not copies, so a test can tell whether the very same payload object was
  // passed on. They are valid only while the sender's payload lives.
  std::vector<const std::any*> payloads;
  void Hear() {
    count++;
    Calls().push_back(name);
  }
  void HearWith(const std::any& payload) {
    payloads.push_back(&payload);
    // The plus sign tells this handler apart from Hear() in the log.
    Calls().push_back(name + "+");
  }
  void Other() { Calls().push_back(name + ".other"); }
};

struct Base {
  virtual ~Base() = default;
  virtual void Hear() { Calls().push_back("base"); }
};
// Placed before Base in Derived, so that the Base part does not begin at the start of the object
// and pointers to the two have different addresses.
struct Mixin {
  virtual ~Mixin() = default;
  int pad = 0;
};
struct Derived : Mixin, Base {
  void Hear() override { Calls().push_back("derived"); }
};

// A listener owned by the engine, used to see what the hub does once the scene destroys it.
class EarComponent : public engine::Component {
  JP_COMPONENT(EarComponent)
 public:
  int count = 0;
  void Hear() { count++; }
};

struct Progress : EventParams {
  float value = 0;
};
// A payload type nobody listens to, to show that types are kept apart.
struct Other : EventParams {};

struct ProgressEar {
  std::vector<float> seen;
  void OnProgress(const Progress& p) { seen.push_back(p.value); }
};

struct HubTest : ::testing::Test {
  EventDispatcher hub;  // a hub of its own, so tests do not share listeners
  // The log is static and would otherwise still hold the calls of the previous test.
  HubTest() { Calls().clear(); }
};

// Adding the same object and method twice leaves one entry, so one dispatch gives one call and one
// removal is enough.
TEST_F(HubTest, TheSameBoundMethodIsOneListener) {
  Ear a{"a"};
  hub.AddListener(EventKey::UPGRADE, &a, &Ear::Hear);
  hub.AddListener(EventKey::UPGRADE, &a, &Ear::Hear);
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(hub.ListenerCount(EventKey::UPGRADE), 1u);
  // Removing with a freshly named handler for the same object and method leaves nobody.
  hub.RemoveListener(EventKey::UPGRADE, &a, &Ear::Hear);
  EXPECT_EQ(hub.ListenerCount(EventKey::UPGRADE), 0u);
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(a.count, 1);
}

TEST_F(HubTest, DistinctObjectsAndMethodsNeverCollide) {
  Ear a{"a"}, b{"b"};
  hub.AddListener(EventKey::UPGRADE, &a, &Ear::Hear);
  hub.AddListener(EventKey::UPGRADE, &a, &Ear::Other);
  hub.AddListener(EventKey::UPGRADE, &b, &Ear::Hear);
  // The handler that takes a payload sits in the same list as those without one, so it is called
  // in its turn and not in a separate pass.
  hub.AddListener(EventKey::UPGRADE, &a, &Ear::HearWith);
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "a.other", "b", "a+"}));  // order of addition
  hub.RemoveListener(EventKey::UPGRADE, &a, &Ear::Hear);
  Calls().clear();
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a.other", "b", "a+"}));
}

TEST_F(HubTest, OneMethodListensToTwoKeysOnceEach) {
  Ear a{"a"};
  hub.AddListener(EventKey::SFX_CHANGE, &a, &Ear::Hear);
  hub.AddListener(EventKey::SOUND_CHANGE, &a, &Ear::Hear);
  hub.Dispatch(EventKey::SFX_CHANGE, true);
  // Hear() takes no argument; a payload sent to such a handler is simply not passed on.
  hub.Dispatch(EventKey::SOUND_CHANGE, false);
  EXPECT_EQ(a.count, 2);
  // Removal applies to one key only: the next SOUND_CHANGE still arrives and raises the count from
  // 2 to 3.
  hub.RemoveListener(EventKey::SFX_CHANGE, &a, &Ear::Hear);
  hub.Dispatch(EventKey::SOUND_CHANGE);
  EXPECT_EQ(a.count, 3);
}

// The two pointers may hold different addresses but belong to one Derived object, so the second
// add is a repeat and either pointer can remove the entry.
TEST_F(HubTest, IdentityIsTheObjectNotThePointerUsed) {
  Derived d;
  Base* asBase = &d;
  hub.AddListener(EventKey::UPGRADE, &d, &Base::Hear);
  hub.AddListener(EventKey::UPGRADE, asBase, &Base::Hear);  // same object through another base
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"derived"}));
  hub.RemoveListener(EventKey::UPGRADE, asBase, &Base::Hear);
  EXPECT_EQ(hub.ListenerCount(EventKey::UPGRADE), 0u);
}

TEST_F(HubTest, PayloadReachesEveryListenerUnchanged) {
  Ear a{"a"}, b{"b"};
  hub.AddListener(EventKey::OnCoinChanged, &a, &Ear::HearWith);
  hub.AddListener(EventKey::OnCoinChanged, &b, &Ear::HearWith);
  hub.AddListener(EventKey::OnCoinChanged, &b, &Ear::Hear);
  const std::any balance = SecuredDouble(1234.5);
  hub.Dispatch(EventKey::OnCoinChanged, balance);
  ASSERT_EQ(a.payloads.size(), 1u);
  // Compares addresses: both listeners receive the sender's own object, not a copy each.
  EXPECT_EQ(a.payloads[0], &balance);
  EXPECT_EQ(b.payloads[0], &balance);
  EXPECT_EQ(std::any_cast<SecuredDouble>(*a.payloads[0]).Value(), 1234.5);
  EXPECT_EQ(b.count, 1);
}

// Dispatching or removing on an unknown key does nothing. A message is logged only when the last
// argument asks for it, which gives two entries here: one for 99 and one for shop.
TEST_F(HubTest, KeysWithoutListenersAreQuiet) {
  engine::LogCapture log;
  hub.Dispatch(EventKey::UPGRADE);
  Ear a{"a"};
  hub.RemoveListener(EventKey::LOAD_LEVEL, &a, &Ear::Hear);
  hub.RemoveListener(EventKey::LOAD_LEVEL);
  EXPECT_TRUE(log.Entries().empty());
  hub.Dispatch(99, std::any(2.5), true);
  hub.Dispatch("shop", std::any(std::string("open")), true);
  hub.Dispatch(98, {}, false);
  EXPECT_TRUE(log.Contains("[EventDispatcherInt32] No dispatch to send: (key:99, action:2.5)"));
  EXPECT_TRUE(log.Contains("[EventDispatcherString] No dispatch to send: (key:shop, action:open)"));
  EXPECT_EQ(log.Entries().size(), 2u);
}

// UPGRADE has the number 14, so a listener added under either form is reached, and removed,
// through the other.
TEST_F(HubTest, EventKeysAndNumbersShareOneTable) {
  Ear a{"a"};
  hub.AddListener(14, &a, &Ear::Hear);
  hub.Dispatch(EventKey::UPGRADE);
  hub.Dispatch(14, {}, false);
  EXPECT_EQ(a.count, 2);
  hub.RemoveListener(EventKey::UPGRADE);  // the whole key
  hub.Dispatch(14, {}, false);
  EXPECT_EQ(a.count, 2);
}

// String keys must match in full: shops does not reach the listener of shop.
TEST_F(HubTest, StringAndPayloadTypeTables) {
  Ear a{"a"};
  hub.AddListener("shop", &a, &Ear::Hear);
  hub.Dispatch("shop", {}, false);
  hub.Dispatch("shops", {}, false);
  EXPECT_EQ(a.count, 1);
  hub.RemoveListener("shop", &a, &Ear::Hear);
  EXPECT_EQ(hub.ListenerCount("shop"), 0u);

  ProgressEar p;
  hub.AddListener(&p, &ProgressEar::OnProgress);
  Progress step;
  step.value = 0.25f;
  hub.Dispatch(step);
  const EventParams& asBase = step;
  // The reference is to the base type, yet the listener for Progress is still found, which is why
  // 0.25 appears twice.
  hub.Dispatch(asBase);  // keyed by the payload's own type
  hub.Dispatch(Other{});
  EXPECT_EQ(p.seen, (std::vector<float>{0.25f, 0.25f}));
  hub.RemoveListener(&p, &ProgressEar::OnProgress);
  hub.Dispatch(step);
  EXPECT_EQ(p.seen.size(), 2u);
}

// The entry stops counting as soon as the object is destroyed, before its memory is freed at the
// next frame, so a component that forgets to remove itself is not called in either phase.
TEST_F(HubTest, DestroyedComponentsAreSkipped) {
  engine::App app;
  auto* c = app.scene().CreateObject("C")->AddComponent<EarComponent>();
  engine::Ref<EarComponent> ref(c);
  hub.AddListener(EventKey::UPGRADE, c, &EarComponent::Hear);
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(c->count, 1);
  app.scene().Destroy(c->sceneObject());  // without removing its listener
  EXPECT_EQ(hub.ListenerCount(EventKey::UPGRADE), 0u);
  hub.Dispatch(EventKey::UPGRADE);  // must not reach it
  app.Frame();                      // memory freed
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_FALSE(ref);
}

// Handlers that change the listeners of the key being dispatched.
struct Mutator {
  explicit Mutator(EventDispatcher* h, Ear* v = nullptr) : hub(h), victim(v) {}
  EventDispatcher* hub = nullptr;
  Ear* victim = nullptr;
  Ear* newcomer = nullptr;
  Mutator* self = nullptr;
  bool dropKey = false;
  bool throwIt = false;
  // The steps run in a fixed order with the throw last, so any change to the list is already made
  // when the exception leaves the handler.
  void Act() {
    Calls().push_back("mutator");
    if (victim) hub->RemoveListener(EventKey::UPGRADE, victim, &Ear::Hear);
    if (newcomer) hub->AddListener(EventKey::UPGRADE, newcomer, &Ear::Hear);
    if (self) hub->RemoveListener(EventKey::UPGRADE, self, &Mutator::Act);
    if (dropKey) hub->RemoveListener(EventKey::UPGRADE);
    if (throwIt) throw std::runtime_error("handler failed");
  }
};

// The victim is still waiting for its turn when it is removed, and it is skipped in the same walk;
// the listener after it is still called.
TEST_F(HubTest, RemovalDuringDispatchTakesEffectAtOnce) {
  Ear before{"before"}, after{"after"}, last{"last"};
  Mutator m{&hub, &after};
  hub.AddListener(EventKey::UPGRADE, &before, &Ear::Hear);
  hub.AddListener(EventKey::UPGRADE, &m, &Mutator::Act);
  hub.AddListener(EventKey::UPGRADE, &after, &Ear::Hear);
  hub.AddListener(EventKey::UPGRADE, &last, &Ear::Hear);
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"before", "mutator", "last"}));
  EXPECT_EQ(hub.ListenerCount(EventKey::UPGRADE), 3u);
}

TEST_F(HubTest, AdditionDuringDispatchHearsFromTheNextOne) {
  // Given its full size at once, because the hub stores pointers to these elements and a growing
  // vector would move them.
  std::vector<Ear> crowd(40);
  for (std::size_t i = 0; i < crowd.size(); ++i) crowd[i].name = "n" + std::to_string(i);
  Ear first{"first"};
  Mutator m{&hub};
  hub.AddListener(EventKey::UPGRADE, &first, &Ear::Hear);
  hub.AddListener(EventKey::UPGRADE, &m, &Mutator::Act);
  // Each dispatch adds one more, growing the list (and moving it) while it is walked.
  for (std::size_t i = 0; i < crowd.size(); ++i) {
    m.newcomer = &crowd[i];
    Calls().clear();
    hub.Dispatch(EventKey::UPGRADE);
    // Dispatch i reaches first, the mutator and the i listeners added earlier, but not the one
    // added during this walk.
    EXPECT_EQ(Calls().size(), 2 + i) << i;
    EXPECT_EQ(crowd[i].count, 0);
  }
  // Added during the first of 40 dispatches, it hears the other 39.
  EXPECT_EQ(crowd[0].count, static_cast<int>(crowd.size()) - 1);
}

// After removing itself in the first dispatch the mutator is absent from the second, while the
// listener behind it misses neither.
TEST_F(HubTest, AHandlerMayRemoveItselfOrTheWholeKey) {
  Ear later{"later"};
  Mutator once{&hub};
  once.self = &once;
  hub.AddListener(EventKey::UPGRADE, &once, &Mutator::Act);
  hub.AddListener(EventKey::UPGRADE, &later, &Ear::Hear);
  hub.Dispatch(EventKey::UPGRADE);
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mutator", "later", "later"}));

  Calls().clear();
  Mutator dropper{&hub};
  dropper.dropKey = true;
  Ear revived{"revived"};
  dropper.newcomer = nullptr;
  hub.AddListener(EventKey::UPGRADE, &dropper, &Mutator::Act);
  hub.Dispatch(EventKey::UPGRADE);
  // The listener registered earlier has already had its turn when the key is dropped, so it still
  // appears once more.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"later", "mutator"}));
  EXPECT_EQ(hub.ListenerCount(EventKey::UPGRADE), 0u);
  hub.AddListener(EventKey::UPGRADE, &revived, &Ear::Hear);
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(revived.count, 1);
  // Twice from the first part and once before the key was dropped; the new registration does not
  // bring it back.
  EXPECT_EQ(later.count, 3);
}

TEST_F(HubTest, AThrowingHandlerEndsTheWalkAndTheHubStaysUsable) {
  Ear after{"after"}, victim{"victim"};
  Mutator m{&hub, &victim};
  m.throwIt = true;
  hub.AddListener(EventKey::UPGRADE, &m, &Mutator::Act);
  hub.AddListener(EventKey::UPGRADE, &victim, &Ear::Hear);
  hub.AddListener(EventKey::UPGRADE, &after, &Ear::Hear);
  // The exception passes through to the sender, and listeners after the failing one are not
  // called.
  EXPECT_THROW(hub.Dispatch(EventKey::UPGRADE), std::runtime_error);
  EXPECT_EQ(after.count, 0);
  EXPECT_EQ(hub.ListenerCount(EventKey::UPGRADE), 2u);  // the removal still took place
  m.throwIt = false;
  Calls().clear();
  // The mutator asks again to remove a victim that is already gone, which has no effect, and the
  // walk now reaches the end.
  hub.Dispatch(EventKey::UPGRADE);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mutator", "after"}));
}

// Compares addresses, so two equal but separate hubs would fail.
TEST(EventHubInstanceTest, OneHubForTheProcess) {
  EXPECT_EQ(&EventDispatcher::Instance(), &EventDispatcher::Instance());
}

// These are the texts used in the log messages above. An empty payload gives an empty text, a bool
// is written as a capitalised word and not as 1, and a large amount switches to exponent form.
TEST(PayloadTextTest, Texts) {
  EXPECT_EQ(PayloadText({}), "");
  EXPECT_EQ(PayloadText(true), "True");
  EXPECT_EQ(PayloadText(7), "7");
  EXPECT_EQ(PayloadText(0.5f), "0.5");
  EXPECT_EQ(PayloadText(SecuredDouble(1e15)), "1E+15");
  EXPECT_EQ(PayloadText(std::string("x")), "x");
}

}  // namespace
