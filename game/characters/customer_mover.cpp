#include "game/characters/customer_mover.hpp"

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/characters/routine_turn.hpp"
#include "game/core/game.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/slot_machine_view.hpp"
#include "game/production/chip_machine.hpp"
#include "game/production/gen_money.hpp"
#include "game/stacks/agent_path.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/character_animation.hpp"
#include "game/stacks/extension_methods.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(CustomerMover);

namespace {

// Where a visitor plays a machine, and which way it faces there; the machine's own pose when
// the play point is missing.
const engine::Transform& PlaySpot(const ChipMachine& machine) {
  return machine.playPoint ? *machine.playPoint.Get() : *machine.transform();
}

}  // namespace

void CustomerMover::Describe(engine::Fields& f) {
  Mover::Describe(f);
  f("firstPos", firstPos);
  f("chipMachine", chipMachine);
  f("_body", _body);
  f.Action("Stopping", &CustomerMover::Stopping);
  f.Action("SetRandomMove", &CustomerMover::SetRandomMove);
}

void CustomerMover::OnStart() { visit_ = StartRoutine(Visit()); }

bool CustomerMover::HasEndMove() const { return AgentHasEndMove(agent); }

bool CustomerMover::IsIdle() const { return AgentIsIdle(agent); }

void CustomerMover::OnUpdate() {
  if (!WalkOrIdle(-1)) return;
  if (CharacterAnimation* anim = characterAnimation.Get())
    if (ChipMachine* machine = chipMachine.Get()) anim->RotationBody(PlaySpot(*machine).forward());
}

SlotMachineView* CustomerMover::ActiveSlot() const {
  std::vector<SlotMachineView*> pads = SlotMachineViews();
  Shuffle(pads);
  for (SlotMachineView* pad : pads) {
    auto* machine = dynamic_cast<ChipMachine*>(pad->SlotBaseOf());
    if (machine && !machine->HasCharacter()) return pad;
  }
  return nullptr;
}

void CustomerMover::Stopping() {
  if (engine::NavAgent* a = agent.Get()) a->isStopped = true;
}

void CustomerMover::SetRandomMove() {
  if (!engine::App::HasCurrent()) return;
  engine::NavWorld& nav = engine::App::Current().nav();
  if (!nav.HasMesh()) return;
  const engine::NavTriangulation& mesh = nav.Triangulation();
  engine::Vec3 point;
  if (!RandomMeshPoint(mesh.vertices, mesh.indices, point)) {
    engine::Log::Warning("[CustomerMover] No random walking point found on the mesh; '" + sceneObject()->name +
                         "' stays where it is");
    return;
  }
  MoveTo(point, 0);
}

bool CustomerMover::RandomMeshPoint(const std::vector<engine::Vec3>& vertices, const std::vector<int>& indices,
                                    engine::Vec3& out) {
  // The last triangle's indices are left out of the draw, as the walking points always were.
  const int pool = static_cast<int>(indices.size()) - 3;
  if (pool <= 0) return false;
  const int vertexCount = static_cast<int>(vertices.size());
  for (int draw = 0; draw < kRandomMoveDraws; ++draw) {
    const int a = indices[static_cast<std::size_t>(engine::Random::Range(0, pool))];
    const int b = indices[static_cast<std::size_t>(engine::Random::Range(0, pool))];
    if (a < 0 || b < 0 || a >= vertexCount || b >= vertexCount) continue;
    const engine::Vec3& va = vertices[static_cast<std::size_t>(a)];
    const engine::Vec3& vb = vertices[static_cast<std::size_t>(b)];
    if (std::trunc(va.x) != std::trunc(vb.x) && std::trunc(va.z) != std::trunc(vb.z)) {
      out = va + (vb - va) * engine::Random::Range(0.05f, 0.95f);
      return true;
    }
  }
  return false;
}

engine::Routine CustomerMover::Visit() {
  if (CharacterAnimation* anim = characterAnimation.Get()) anim->SetBool("IsWalk", true);
  firstPos = transform()->position();
  const auto arrived = [this] { return ArrivedOrGaveUp(); };

  for (RoutineTurn turn;;) {
    // A turn that found its machine taken on arrival without walking at all must not start the
    // next one in the same frame.
    if (turn.MustWait()) co_await engine::NextFrame();
    turn.Mark();

    // Looking for a machine: built, and nobody at it.
    co_await engine::Until(arrived);
    co_await engine::Until([this] { return ActiveSlot() != nullptr; });
    SlotMachineView* pad = ActiveSlot();
    ChipMachine* machine = pad ? dynamic_cast<ChipMachine*>(pad->SlotBaseOf()) : nullptr;
    if (!machine) continue;
    chipMachine = machine;
    MoveTo(PlaySpot(*machine).position(), 0);
    co_await engine::Until(arrived);
    if (GaveUpWalk()) continue;  // it could not reach that machine: another one, from here

    // The first visitor registered wins; the others look again from where they stand.
    machine = chipMachine.Get();
    if (!machine || machine->HasCharacter()) continue;
    engine::Tween::Rotate(transform(), PlaySpot(*machine).rotation(), kFaceMachineTime, true);
    machine->AddCharacter(character.Get());

    // Playing: the player and the employees supply the machine.
    co_await engine::Until([this] { return !chipMachine || chipMachine->IsDone(); });
    if (!chipMachine) continue;  // the machine is gone: look for another one, money kept
    chipMachine->RemoveCharacter(character.Get());
    // A finished game is a win to the visitor: the figure throws its arms up while it pays.
    if (CharacterAnimation* anim = characterAnimation.Get()) anim->SetTrigger("Cheer");

    // Paying: the machine moves every bill to its pile.
    co_await engine::Until([this] {
      const Character* self = character.Get();
      return !self || !self->sortSlot || self->sortSlot->ObjectCount() == 0;
    });

    // Home, away for a second, back as a fresh visitor.
    MoveTo(firstPos, 0);
    co_await engine::Until(arrived);
    if (engine::SceneObject* body = _body.Get()) body->SetActive(false);
    co_await engine::Seconds(kAwayTime);
    if (engine::SceneObject* body = _body.Get()) body->SetActive(true);
    if (GenMoney* wallet = GetComponent<GenMoney>()) wallet->Gen();
    if (ParkContext* park = ParkContext::Of(*this)) park->Served(1);
  }
}

}  // namespace park
