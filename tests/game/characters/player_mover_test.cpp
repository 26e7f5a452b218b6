/*
 * Drives a player through scripted touches and checks the anchor, the walking direction and the
 * distance covered, one simulated frame at a time. The fixture builds a floor and a player whose
 * agent, animation and mover work together; each test then feeds presses and moves to the scripted
 * input and reads the mover's public fields after the frame. A touch event counts only once a
 * frame has run, so each input call is followed by app.Frame() before anything is checked. The
 * game state is static and shared, so the fixture sets it to Playing and puts it back afterwards.
 */
#include "game/characters/player_mover.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "engine/anim/animation_controller.hpp"
#include "engine/engine.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/game_manager.hpp"
#include "game/stacks/character_animation.hpp"

namespace park {
namespace {

using engine::Vec2;
using engine::Vec3;

// Units per second; at 60 frames a second the player covers 6 / 60 = 0.1 per frame.
constexpr float kSpeed = 6;

// The pointers are filled in SetUp and refer to objects held by app, so they are valid only as
// long as the fixture.
struct PlayerMoverTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  PlayerMover* mover = nullptr;
  engine::AnimationController* controller = nullptr;
  engine::ScriptedInputSource* input = nullptr;

  void SetUp() override {
    GameManager::SetState(GameState::Playing);
    auto* floor = scene.CreateObject("Floor");
    // The box is 0.2 high and centred at -0.1, so its top, the walkable surface, lies at y = 0.
    floor->transform().SetPosition(Vec3(0, -0.1f, 0));
    auto* box = floor->AddComponent<engine::BoxCollider>();
    box->size = Vec3(40, 0.2f, 40);
    box->navWalkable = true;

    scene.BeginBuild();
    auto* player = scene.CreateObject("Player");
    auto* agent = player->AddComponent<engine::NavAgent>();
    agent->speed = kSpeed;
    // The agent moves the player but does not turn it; turning the body is checked in
    // HeldDragWalksAtAgentSpeedAndTurnsTheBody.
    agent->updateRotation = false;
    auto* anim = player->AddComponent<CharacterAnimation>();
    controller = scene.CreateObject("Model", &player->transform())->AddComponent<engine::AnimationController>();
    anim->animator = controller;
    mover = player->AddComponent<PlayerMover>();
    scene.EndBuild();
    app.FinishSceneSetup();
    input = &app.input().UseScripted();
    app.RunFrames(2);  // the control routine's first step enables the agent and waits a frame
  }
  // The state outlives the fixture, so leaving Playing set would leak into the next test.
  void TearDown() override { GameManager::SetState(GameState::None); }
  Vec3 Where() const { return mover->transform()->position(); }
  // In these tests 0 is walking and 1 is standing; -1 is the fallback passed for a missing value.
  int State() const { return controller->GetInteger("State", -1); }
};

// Selects the input of the last, measured frame: Hold repeats the last position, Lift raises the
// finger.
enum class End { Hold, Lift, Cancel };

struct DragCase {
  const char* name;
  std::vector<Vec2> moves;  // after a press at (500, 500), one per frame
  End end;
  Vec2 anchor;              // fistPos after the last frame
  bool touch;
  Vec3 direction;           // moveDirection: a unit direction (times speed) or, when walks is false, exact
  bool walks;
};

// The anchor stays put while the finger is within 8 pixels; beyond that it is pulled to 50 pixels
// behind the finger. A press at 500 moved to 509 therefore gives 509 - 50 = 459. The direction
// runs from anchor to finger, with screen y becoming world z.
TEST_F(PlayerMoverTest, DragRules) {
  // The x and z parts of a unit diagonal. In the two-move case the finger ends 50 right and 50 up
  // from the anchor (459, 500), so the anchor follows along that diagonal to about (473.6, 514.6).
  const float d = 0.70710678f;
  const DragCase cases[] = {
      {"finger held still", {{500, 500}}, End::Hold, {500, 500}, true, Vec3(0), false},
      {"8 pixels keep the anchor", {{508, 500}}, End::Hold, {500, 500}, true, Vec3(1, 0, 0), true},
      {"9 pixels pull the anchor", {{509, 500}}, End::Hold, {459, 500}, true, Vec3(1, 0, 0), true},
      {"direction follows around the anchor", {{509, 500}, {509, 550}}, End::Hold, {509 - 50 * d, 550 - 50 * d},
       true, Vec3(d, 0, d), true},
      {"screen up walks world +z", {{500, 530}}, End::Hold, {500, 480}, true, Vec3(0, 0, 1), true},
      {"tiny drag", {{500.05f, 500}}, End::Hold, {500, 500}, true, Vec3(0.05f, 0, 0), false},
      {"lifted finger", {{520, 500}}, End::Lift, {470, 500}, false, Vec3(0), false},
  };
  for (const DragCase& c : cases) {
    // All cases share one player, so the case name is needed to tell which one failed.
    SCOPED_TRACE(c.name);
    input->Down({500, 500});
    app.Frame();
    EXPECT_TRUE(mover->touch);
    for (const Vec2& m : c.moves) {
      input->Move(m);
      app.Frame();
    }
    // Taken after the moves, so the step covers exactly one frame and does not depend on where
    // earlier cases left the player.
    const Vec3 before = Where();
    if (c.end == End::Lift) input->Up();
    if (c.end == End::Hold) input->Move(c.moves.back());
    app.Frame();
    EXPECT_NEAR(mover->fistPos.x, c.anchor.x, 1e-3);
    EXPECT_NEAR(mover->fistPos.y, c.anchor.y, 1e-3);
    EXPECT_EQ(mover->fistPos.z, 0);
    EXPECT_EQ(mover->touch, c.touch);
    const Vec3 step = Where() - before;
    if (c.walks) {
      EXPECT_NEAR(glm::distance(mover->moveDirection, c.direction * kSpeed), 0, 1e-3);
      EXPECT_NEAR(engine::Magnitude(step), kSpeed / 60.0f, 1e-3);
      EXPECT_GT(glm::dot(step, c.direction), 0);
      EXPECT_EQ(State(), 0);
    } else {
      EXPECT_NEAR(glm::distance(mover->moveDirection, c.direction), 0, 1e-4);
      EXPECT_LT(engine::Magnitude(step), 1e-5);
      EXPECT_EQ(State(), 1);
    }
    // The tiny drag does not walk, yet it is not still either: its direction is 0.05, not zero.
    EXPECT_EQ(mover->IsStill(), c.direction == Vec3(0));
    // Releases the finger so the next case begins with a fresh press and a new anchor.
    if (c.end != End::Lift) input->Up();
    app.RunFrames(2);
  }
}

// Cancelling differs from lifting: touch and moveDirection keep their last values, while the
// player stops and the animation goes back to standing.
TEST_F(PlayerMoverTest, CancelledTouchKeepsTheDragButStopsWalking) {
  input->Down({500, 500});
  app.Frame();
  input->Move({520, 500});
  app.Frame();
  input->Cancel();
  app.Frame();
  const Vec3 stopped = Where();
  const Vec3 lastDirection = mover->moveDirection;
  app.RunFrames(5);
  EXPECT_TRUE(mover->touch);
  EXPECT_EQ(mover->moveDirection, lastDirection);
  // Guards the comparison above, which would also pass if both directions were zero.
  EXPECT_GT(engine::SqrMagnitude(lastDirection), 1);
  EXPECT_FALSE(mover->IsStill());  // pads and bins still wait
  EXPECT_LT(glm::distance(Where(), stopped), 1e-5);
  EXPECT_EQ(State(), 1);

  // The next touch starts a fresh drag from its own point.
  input->Down({100, 100});
  app.Frame();
  EXPECT_EQ(mover->fistPos, Vec3(100, 100, 0));
  EXPECT_EQ(mover->moveDirection, Vec3(0));
}

// Outside Playing a press still sets the anchor, but a 100 pixel drag neither sets a direction nor
// moves the player.
TEST_F(PlayerMoverTest, NoSteeringOutsideThePlayingState) {
  GameManager::SetState(GameState::None);
  input->Down({500, 500});
  app.Frame();
  EXPECT_EQ(mover->fistPos, Vec3(500, 500, 0));  // the anchor follows presses in any state
  const Vec3 start = Where();
  input->Move({600, 500});
  app.Frame();
  app.Frame();
  EXPECT_LT(glm::distance(Where(), start), 1e-5);
  EXPECT_EQ(mover->moveDirection, Vec3(0));
}

// One frame plus the 59 in the loop make 60 frames, or one second, so the player covers about 6
// units.
TEST_F(PlayerMoverTest, HeldDragWalksAtAgentSpeedAndTurnsTheBody) {
  auto* body = scene.CreateObject("Body", mover->transform());
  // The body is attached after setup, so the mover has to look it up through characterAnimation
  // while it is running.
  mover->characterAnimation->body = &body->transform();
  const Vec3 start = Where();
  input->Down({500, 500});
  app.Frame();
  input->Move({500, 400});  // screen down: world -z
  app.Frame();
  for (int i = 0; i < 59; ++i) {
    input->Move({500, 400});
    app.Frame();
  }
  EXPECT_NEAR(start.z - Where().z, kSpeed, 0.05f);
  EXPECT_NEAR(Where().x, start.x, 1e-4);
  EXPECT_NEAR(body->transform().forward().z, -1, 1e-4);
}

// With the agent off, moveDirection stays zero as well, so nothing is left over to act on later.
TEST_F(PlayerMoverTest, DisabledAgentMakesSteeringANoOp) {
  mover->agent->SetEnabled(false);
  const Vec3 start = Where();
  input->Down({500, 500});
  app.Frame();
  input->Move({600, 500});
  app.Frame();
  EXPECT_EQ(mover->moveDirection, Vec3(0));
  EXPECT_LT(glm::distance(Where(), start), 1e-5);
}

TEST_F(PlayerMoverTest, JoystickStepMovesOnlyWhenCalled) {
  auto* stick = scene.CreateObject("Stick")->AddComponent<engine::Joystick>();
  mover->joystick = stick;
  // Length 1, so the expected step is the full 0.1: 0.06 along x and -0.08 along z.
  stick->SetDirection({0.6f, -0.8f});
  const Vec3 start = Where();
  app.RunFrames(10);  // play never runs the joystick step
  EXPECT_LT(glm::distance(Where(), start), 1e-5);

  mover->OnUpdate();
  EXPECT_EQ(mover->direction, Vec3(0.6f, 0, -0.8f));
  EXPECT_NEAR(glm::distance(Where() - start, Vec3(0.6f, 0, -0.8f) * kSpeed / 60.0f), 0, 1e-3);
  EXPECT_EQ(State(), 0);
  stick->SetDirection({0, 0});
  mover->OnUpdate();
  EXPECT_EQ(State(), 1);
}

}  // namespace
}  // namespace park
