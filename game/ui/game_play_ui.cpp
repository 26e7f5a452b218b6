#include "game/ui/game_play_ui.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_store.hpp"
#include "game/ui/stack_ui.hpp"
#include "game/ui/yes_no_popup.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void GamePlayUI::Back() {
  StackUI* stack = StackUI::Instance();
  if (!stack) {
    engine::Log::Warning("GamePlayUI.Back: no StackUI in the scene to ask for confirmation; the park is not reloaded");
    return;
  }
  YesNoPopup* popup = stack->Show<YesNoPopup>({}, false, true);
  if (!popup) return;
  engine::Ref<GamePlayUI> self(this);
  popup->SetContent(confirmYes, confirmNo, confirmTitle, [self] {
    if (GamePlayUI* ui = self.Get()) ui->ConfirmedBack();
  }, nullptr);
}

void GamePlayUI::ConfirmedBack() {
  // A reload never runs the quit-time writers (player position, quest progress...), so they run
  // here first; the frame's own quit flush may run before some of them, so the store is flushed
  // again once all have written.
  if (engine::Scene* s = scene()) s->CallQuit();
  PrefStore::Save();
  if (GameManager* frame = GameManager::Instance()) frame->Reload();
}

void GamePlayUI::Describe(engine::Fields& f) {
  f("confirmTitle", confirmTitle);
  f("confirmYes", confirmYes);
  f("confirmNo", confirmNo);
  f.Action("Back", &GamePlayUI::Back);
}

JP_REGISTER_COMPONENT(GamePlayUI);

}  // namespace park
