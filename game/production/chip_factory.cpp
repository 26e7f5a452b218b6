/*
 * Turns boxes from an intake stack into batches of items on an output stack. The Work routine
 * takes one box, animates it through the machine, then calls MakeItem chipCount times, waiting
 * whenever the output is full. UpdateInfo copies capacities and batch size from the level table
 * into the intake, the output and this component, and Work reads the batch size from there. The
 * labels are refreshed each frame from the stacks themselves.
 */
#include "game/production/chip_factory.hpp"

#include <string>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/label.hpp"
#include "game/core/factory_resource.hpp"
#include "game/economy/slot_view.hpp"
#include "game/production/machine_animation.hpp"
#include "game/production/station_level.hpp"
#include "game/stacks/get_object_place.hpp"
#include "game/stacks/place_factory.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(ChipFactory);

namespace {
// Seconds of pausing shared out over one batch.
constexpr float kBatchPauses = 2.0f;

void DestroyObject(const engine::Ref<engine::SceneObject>& ref) {
  if (engine::SceneObject* obj = ref.Get()) obj->scene()->Destroy(obj);
}
}  // namespace

void ChipFactory::Describe(engine::Fields& f) {
  SlotBase::Describe(f);
  f("getObjectPlace", getObjectPlace);
  f("placeFactory", placeFactory);
  f("chipPrefab", chipPrefab);
  f("boxStart", boxStart);
  f("boxEnd", boxEnd);
  f("chipStart", chipStart);
  f("chipEnd", chipEnd);
  f("inIngredient", inIngredient);
  f("outIngredient", outIngredient);
  f("timeWork", timeWork);
  f("chipCount", chipCount);
  f("t1", t1);
  f("t2", t2);
  f("factoryAnimation", factoryAnimation);
}

// Routines end when the object is switched off; production resumes once it is back on.
void ChipFactory::OnEnabled() {
  SlotBase::OnEnabled();
  // Only one Work loop may run, or boxes would be taken twice as fast. A restarted loop begins at
  // its first pause and does not pick up a batch that was cut short.
  if (!work_ || !scene()->routines().IsRunning(work_)) work_ = StartRoutine(Work());
}

void ChipFactory::OnFrame() { UpdateText(); }

// With 5 items the pause is 2 / 5 = 0.4 seconds, with 10 it is 0.2, so a bigger batch takes no
// longer.
float ChipFactory::ChipGenTime() const { return kBatchPauses / static_cast<float>(chipCount); }

engine::Routine ChipFactory::Work() {
  for (;;) {
    co_await engine::Seconds(timeWork);
    GetObjectPlace* intake = getObjectPlace.Get();
    SortSlot* in = intake ? intake->sortSlot.Get() : nullptr;
    SortObject* box = in ? in->EndObject() : nullptr;
    // An empty intake leads back to the timeWork pause, so the loop never spins without waiting.
    if (!box) continue;

    // Whatever lies on top of the intake is taken as a box.
    in->RemoveObject(box);
    // The box can be destroyed during the waits below, so a reference that then reads null is kept
    // across them instead of the raw pointer.
    engine::Ref<engine::SceneObject> boxObject = box->sceneObject();
    if (engine::Transform* mouth = boxStart.Get()) box->MoveToWorldPosition(mouth->sceneObject(), t1);
    co_await engine::Seconds(t1);

    if (engine::SceneObject* b = boxObject.Get()) {
      if (engine::Transform* end = boxEnd.Get()) {
        engine::Tween::Move(&b->transform(), end->position(), t2).OnComplete([boxObject] { DestroyObject(boxObject); });
      } else {
        // Without an end point the box stays where it is and disappears after the same t2 seconds.
        scene()->Destroy(b, t2);
      }
    }
    co_await engine::Seconds(t2);

    // chipCount is read again on each pass, so a level change during a batch already applies to
    // it: going from 5 to 8 lets the current box yield 8 items.
    for (std::int32_t made = 0; made < chipCount; ++made) {
      // Room is checked before each item, so a batch can stop halfway and continue once the output
      // has been emptied a little. A missing output does not block; its items are destroyed on
      // landing.
      co_await engine::Until([this] {
        PlaceFactory* out = placeFactory.Get();
        return !out || !out->IsMax();
      });
      co_await engine::Seconds(ChipGenTime());
      MakeItem();
    }
  }
}

void ChipFactory::MakeItem() {
  engine::SceneObject* templ = chipPrefab.Get();
  if (!templ) {
    if (!warnedPrefab_) {
      warnedPrefab_ = true;
      engine::Log::Warning("[ChipFactory] " + sceneObject()->Path() + " has no item template: its batches are empty");
    }
    return;
  }
  // Without a start point, items appear at the factory's own position and rotation.
  const engine::Transform* start = chipStart.Get();
  const engine::Transform& from = start ? *start : *transform();
  engine::SceneObject* item = scene()->Instantiate(*templ, from.position(), from.rotation());
  if (!item) return;
  ++itemsMade;
  if (MachineAnimation* animation = factoryAnimation.Get()) animation->Trigger();
  engine::Ref<engine::SceneObject> itemObject = item;
  engine::Ref<PlaceFactory> output = placeFactory;
  // Runs when the slide ends, by which time the item or the output may be gone; both are held as
  // references and looked up again. An item that cannot be stacked is destroyed, so it does not
  // stay lying in the scene.
  auto land = [itemObject, output] {
    engine::SceneObject* obj = itemObject.Get();
    if (!obj) return;
    PlaceFactory* out = output.Get();
    SortObject* sortObject = obj->GetComponent<SortObject>();
    if (out && sortObject) out->Add(sortObject);
    else obj->scene()->Destroy(obj);
  };
  if (const engine::Transform* end = chipEnd.Get())
    engine::Tween::Move(&item->transform(), end->position(), t2).SetEase(engine::Ease::Linear).OnComplete(land);
  else
    land();
}

const FactoryResource::LevelData* ChipFactory::CurrentLevel() const {
  SlotView* pad = slotView.Get();
  if (!pad) return nullptr;
  auto* resource = dynamic_cast<FactoryResource*>(pad->slotResource());
  // Static, so that a reference or pointer to the empty table stays valid after this call returns.
  static const std::vector<FactoryResource::LevelData> kNoTable;
  return StationLevelEntry(resource ? resource->levelDatas : kNoTable, pad->slotData().level, *sceneObject(),
                           "ChipFactory", warnedLevel_);
}

void ChipFactory::UpdateInfo() {
  // Without a level entry, the capacities and batch size keep their present values.
  if (const FactoryResource::LevelData* level = CurrentLevel()) {
    if (GetObjectPlace* intake = getObjectPlace.Get()) intake->slotMax = level->ingredientInCountMax;
    if (PlaceFactory* out = placeFactory.Get()) out->slotMax = level->ingredientOutCountMax;
    chipCount = level->ingredientCount;
  }
  UpdateText();
}

namespace {
std::string FillText(const engine::Ref<SortSlot>& stack, std::int32_t capacity) {
  // A missing stack counts as empty, giving for example "0/10".
  const int count = stack ? stack->ObjectCount() : 0;
  return std::to_string(count) + "/" + std::to_string(capacity);
}
}  // namespace

void ChipFactory::UpdateText() {
  if (!engine::App::Drawing()) return;  // the counts are shown, never read back
  if (engine::Label* label = inIngredient.Get())
    if (GetObjectPlace* intake = getObjectPlace.Get()) label->SetText(FillText(intake->sortSlot, intake->slotMax));
  if (engine::Label* label = outIngredient.Get())
    if (PlaceFactory* out = placeFactory.Get()) label->SetText(FillText(out->sortSlot, out->slotMax));
}

}  // namespace park
