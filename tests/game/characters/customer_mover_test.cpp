/*
 * Checks a visitor's round: it walks to a machine, registers, has its game supplied, pays its
 * bills to the pile, goes home, hides for a moment and returns with a full wallet. The park tests
 * build their machines first, then call Build, run a frame so that the visitors start, and step
 * the app with RunUntil until a state is reached. Visitors do not feed the machine, so a courier
 * with chips is placed beside it when a game should go on. The remaining tests cover random walks,
 * the choice of a random mesh point and the choice of a hat.
 */
#include "game/characters/customer_mover.hpp"

#include <gtest/gtest.h>

#include "game/characters/random_hat.hpp"
#include "tests/game/characters/staffed_park.hpp"

namespace park_test {
namespace {

struct CustomerMoverTest : StaffedPark {
  // A stand-in for the player: a character on the player's layer, placed in a machine's zone
  // with chips to feed it.
  park::Character* Courier(const engine::Vec3& at, int chips) {
    // The object stays inactive until the stack, model and collider are attached, so the character
    // wakes with all of them in place. The chips are handed over only after that. The courier
    // remains in the scene until the caller destroys it.
    engine::SceneObject* o = scene.CreateObject("Player");
    o->SetActive(false);
    o->layer = 8;
    o->transform().SetPosition(at);
    engine::SceneObject* model = scene.CreateObject("Model", &o->transform());
    engine::SceneObject* stackObject = scene.CreateObject("Stack", &o->transform());
    engine::SceneObject* column = scene.CreateObject("Column0", &stackObject->transform());
    auto* stack = stackObject->AddComponent<park::SortSlot>();
    stack->sortManagers.emplace_back(column->AddComponent<park::SortManager>());
    auto* c = o->AddComponent<park::Character>();
    c->sortSlot = stack;
    c->character = model;
    o->AddComponent<engine::Body>();
    auto* capsule = o->AddComponent<engine::CapsuleCollider>();
    capsule->center = engine::Vec3(0, 0.9f, 0);
    o->SetActive(true);
    GiveChips(c, chips);
    return c;
  }

  // Tells whether this very visitor holds the machine. HasCharacter only says that somebody does,
  // which is not enough when two compete.
  bool Registered(park::ChipMachine* m, park::CustomerMover* v) {
    for (const auto& c : m->characters)
      if (c.Get() == v->character.Get()) return true;
    return false;
  }
};

TEST_F(CustomerMoverTest, TheVisitorThatRegistersFirstPlaysAndTheOtherWaitsWhereItArrived) {
  park::ChipMachine* machine = AddMachine(engine::Vec3(0, 0, 0)).machine;
  Build();
  app.RunFrames(1);
  ASSERT_EQ(ActiveVisitors().size(), 1u);
  park::CustomerMover* a = ActiveVisitors()[0];
  // A reserve visitor comes in, as an opening park area lets one in.
  loader->customers[0]->SetActive(true);
  park::CustomerMover* b = loader->customers[0]->GetComponent<park::CustomerMover>();
  app.RunFrames(1);
  EXPECT_EQ(a->chipMachine.Get(), machine);
  EXPECT_EQ(b->chipMachine.Get(), machine);

  ASSERT_TRUE(RunUntil(1800, [&] { return machine->HasCharacter(); }));
  // Either visitor may get there first, so the roles are taken from the outcome and the rest of
  // the test works for both.
  park::CustomerMover* winner = Registered(machine, a) ? a : b;
  park::CustomerMover* loser = winner == a ? b : a;
  ASSERT_TRUE(Registered(machine, winner));
  EXPECT_EQ(machine->characters.size(), 1u);

  // The loser arrives, finds the machine taken and looks again from where it stands: it does not
  // walk home while the machine stays taken.
  const engine::Vec3 home = loser->firstPos;
  // The distance is part of the condition because a visitor that has not set out yet could also
  // count as having ended its move.
  ASSERT_TRUE(RunUntil(1800, [&] { return loser->HasEndMove() && Flat(loser->transform()->position(), home) > 10; }));
  // Keeps the closest approach to home over all the frames. A look at the final position alone
  // would miss a visitor that went home and came back.
  float nearestHome = 1e9f;
  for (int i = 0; i < 180; ++i) {
    app.Frame();
    nearestHome = std::min(nearestHome, Flat(loser->transform()->position(), home));
  }
  EXPECT_GT(nearestHome, 10.0f);
  EXPECT_FALSE(Registered(machine, loser));

  // The winner's game is supplied; the machine is free at once and the loser takes it next,
  // still without a trip home.
  Courier(machine->transform()->position() + engine::Vec3(-1.2f, 0, 0.4f), chipsPerGame);
  // The condition also goes on recording the distance, so the wait for the machine and the walk to
  // it are covered by the check below.
  ASSERT_TRUE(RunUntil(1800, [&] {
    nearestHome = std::min(nearestHome, Flat(loser->transform()->position(), home));
    return Registered(machine, loser);
  }));
  EXPECT_GT(nearestHome, 10.0f);
}

TEST_F(CustomerMoverTest, AVisitPaysEveryBillToThePileThenGoesHomeAndComesBackWithFreshMoney) {
  park::ChipMachine* machine = AddMachine(engine::Vec3(0, 0, 0)).machine;
  Build();
  app.RunFrames(1);
  ASSERT_EQ(ActiveVisitors().size(), 1u);
  park::CustomerMover* v = ActiveVisitors()[0];
  park::Character* self = v->character.Get();
  ASSERT_NE(self, nullptr);
  const engine::Vec3 home = customerStart->transform().position();
  EXPECT_LT(Flat(v->firstPos, home), 0.5f);
  EXPECT_EQ(StackCount(self), 6);
  park::SortSlot* pile = machine->moneyPlace->sortSlot.Get();
  // The served counter is compared with its value at this point, so the checks do not depend on
  // what it held before the first visit.
  const int servedAtStart = served;

  // The second visit shows that the refilled wallet pays in full again and that the visitor is
  // able to repeat the whole round.
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    ASSERT_TRUE(RunUntil(1800, [&] { return Registered(machine, v); }));
    EXPECT_LT(Flat(v->transform()->position(), machine->playPoint->position()), 1.0f);
    EXPECT_FALSE(machine->IsDone());
    // The test never empties the pile, so each visit is measured by what it adds: six bills, each
    // worth a sixth of the bonus.
    const int pileBefore = pile->ObjectCount();

    park::Character* courier = Courier(machine->transform()->position() + engine::Vec3(-1.2f, 0, 0.4f), chipsPerGame);
    // The machine lets go of the visitor as soon as the game is supplied. That moment starts the
    // play time, which is measured from here until the stack is empty.
    ASSERT_TRUE(RunUntil(120, [&] { return !Registered(machine, v); }));
    const double paidAt = engine::Time::time();
    // The bills stay with the visitor through the play time, then all leave together.
    ASSERT_TRUE(RunUntil(600, [&] { return StackCount(self) == 0; }));
    EXPECT_NEAR(engine::Time::time() - paidAt, machine->_animationTime, 0.1);
    EXPECT_LT(Flat(v->transform()->position(), machine->playPoint->position()), 1.0f);
    // The pile is counted some frames later, as a bill that has left the visitor's stack need not
    // have reached the pile in the same frame.
    app.RunFrames(30);
    EXPECT_EQ(pile->ObjectCount(), pileBefore + 6);
    for (park::SortObject* bill : pile->SortObjects())
      EXPECT_DOUBLE_EQ(bill->GetComponent<park::MoneyValue>()->value, bonus / 6);
    // Each visit brings its own courier, so the old one is removed and they do not gather in the
    // machine's zone.
    scene.Destroy(courier->sceneObject());

    // Home, hidden for a second, back with a new wallet: counted served as it reappears.
    ASSERT_TRUE(RunUntil(1800, [&] { return !v->_body->activeSelf(); }));
    EXPECT_LT(Flat(v->transform()->position(), home), 1.0f);
    // While the visitor is hidden the current visit is not counted yet: on the second visit the
    // counter stands at one above the start, and it reaches two when the body shows again.
    EXPECT_EQ(served, servedAtStart + visit - 1);
    const double hiddenAt = engine::Time::time();
    ASSERT_TRUE(RunUntil(120, [&] { return v->_body->activeSelf(); }));
    EXPECT_NEAR(engine::Time::time() - hiddenAt, park::CustomerMover::kAwayTime, 0.05);
    EXPECT_EQ(served, servedAtStart + visit);
    EXPECT_EQ(StackCount(self), 6);
  }
}

TEST_F(CustomerMoverTest, ARandomWalkHeadsForAPointOfTheMeshAndStoppingHaltsIt) {
  Build();  // no machine: the visitor has nothing to do but what it is told
  app.RunFrames(1);
  loader->customers[0]->SetActive(true);
  park::CustomerMover* v = loader->customers[0]->GetComponent<park::CustomerMover>();
  app.RunFrames(2);
  const engine::Vec3 start = v->transform()->position();
  v->SetRandomMove();
  ASSERT_TRUE(v->agent->hasDestination());
  engine::Vec3 onMesh;
  // The destination must lie within 0.1 of the walkable mesh, or the agent would be sent to a
  // place it cannot reach.
  EXPECT_TRUE(app.nav().SamplePosition(v->agent->destination(), 0.1f, onMesh));
  app.RunFrames(30);
  EXPECT_GT(Flat(v->transform()->position(), start), 0.1f);
  v->Stopping();
  EXPECT_TRUE(v->agent->isStopped);
  EXPECT_FALSE(v->IsMoving());
}

TEST(CustomerMoverRandomPoint, DrawsBetweenTwoVerticesOfDifferentCellsAndGivesUpOtherwise) {
  using V = engine::Vec3;
  // A cell is a vertex position with its fractions cut off. In the case with x 0.1 and 0.8, both
  // fall in x cell 0, and the differing z cells 0 and 5 do not make up for that. In the case with
  // seven indices only the first four are drawn from, and these all name vertex 0.
  struct Case {
    const char* name;
    std::vector<V> vertices;
    std::vector<int> indices;
    bool found;
  };
  // Only the first (count - 3) indices are drawn from; a found point lies between vertices 0
  // and 1, at least 5 % of the way from either end.
  const Case cases[] = {
      {"two cells apart", {V(0.5f, 0, 0.5f), V(4.5f, 0, 6.5f)}, {0, 1, 1, 0, 1, 0}, true},
      {"negative coordinates", {V(-1.5f, 0, -2.5f), V(0.5f, 0, 0.5f)}, {1, 0, 0, 1, 0, 1}, true},
      // Truncation goes toward zero: -0.5 and 0.5 both become 0.
      {"either side of zero", {V(-0.5f, 0, -0.5f), V(0.5f, 0, 0.5f)}, {1, 0, 0, 1, 0, 1}, false},
      {"every vertex in one cell", {V(0.1f, 0, 0.1f), V(0.9f, 0, 0.2f), V(0.5f, 0, 0.9f)}, {0, 1, 2, 0, 1, 2}, false},
      {"same x cell, other z cell", {V(0.1f, 0, 0.1f), V(0.8f, 0, 5.2f)}, {0, 1, 0, 1, 0, 1}, false},
      {"the other cell only among the last three", {V(0.1f, 0, 0.1f), V(5, 0, 5)}, {0, 0, 0, 0, 1, 1, 1}, false},
      {"too few indices", {V(0, 0, 0), V(5, 0, 5)}, {0, 1, 1}, false},
      {"indices outside the vertices", {V(0, 0, 0)}, {0, 7, 0, 7, 0, 7}, false},
  };
  // A fixed seed makes the draws the same on every run, so a failure can be repeated.
  engine::Random::Seed(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pick is random, so each case is drawn many times and must give the same answer every
    // time.
    for (int draw = 0; draw < 20; ++draw) {
      V out(-100);
      ASSERT_EQ(park::CustomerMover::RandomMeshPoint(c.vertices, c.indices, out), c.found);
      if (!c.found) continue;
      const V a = c.vertices[0], b = c.vertices[1];
      // How far along the line from a to b the point lies, by projection. In the first case the
      // midpoint (2.5, 0, 3.5) gives (2 * 4 + 3 * 6) / (16 + 36) = 0.5. The length check after it
      // shows that the point is on the line, since a projection alone would accept points beside
      // it.
      const float t = glm::dot(out - a, b - a) / glm::dot(b - a, b - a);
      EXPECT_LT(glm::length(a + (b - a) * t - out), 1e-3f);
      EXPECT_GE(t, 0.05f - 1e-4f);
      EXPECT_LE(t, 0.95f + 1e-4f);
    }
  }
}

TEST(RandomHatTest, ShowsExactlyOneHatAndNoneWithoutHats) {
  engine::App app;
  engine::SceneObject* model = app.scene().CreateObject("Model");
  // The model is kept inactive so that the hats can be listed before any choice is made; the
  // choices then come from the explicit calls below.
  model->SetActive(false);
  std::vector<engine::SceneObject*> hats;
  auto* chooser = model->AddComponent<park::RandomHat>();
  for (int i = 0; i < 3; ++i) {
    hats.push_back(app.scene().CreateObject("Hat" + std::to_string(i), &model->transform()));
    chooser->hats.emplace_back(hats.back());
  }
  engine::Random::Seed(3);
  std::vector<int> seen(3, 0);
  // Sixty rounds for three hats, so that each hat has ample chance to come up at least once, as
  // the last loop demands.
  for (int round = 0; round < 60; ++round) {
    const int index = chooser->Choose();
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 3);
    seen[static_cast<std::size_t>(index)]++;
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
      // The hat's own flag is read because the model above it is inactive, so no hat is active in
      // the scene as a whole.
      shown += hats[static_cast<std::size_t>(i)]->activeSelf() ? 1 : 0;
      EXPECT_EQ(hats[static_cast<std::size_t>(i)]->activeSelf(), i == index);
    }
    EXPECT_EQ(shown, 1);
  }
  for (int n : seen) EXPECT_GT(n, 0);

  auto* bare = app.scene().CreateObject("Bare")->AddComponent<park::RandomHat>();
  // With no hats there is no valid index to return, so the result is -1.
  EXPECT_EQ(bare->Choose(), -1);
}

}  // namespace
}  // namespace park_test
