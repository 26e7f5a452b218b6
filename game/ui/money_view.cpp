/*
 * Keeps a label in step with the money balance. The view listens for coin changes only while it is
 * enabled, and sets its first text one frame after it starts.
 */
#include "game/ui/money_view.hpp"

#include <cmath>
#include <cstdio>

#include "engine/reflect/registry.hpp"
#include "engine/ui/label.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/game.hpp"

namespace park {

JP_REGISTER_COMPONENT(MoneyView);

void MoneyView::Describe(engine::Fields& f) { f("value", value); }

void MoneyView::OnEnabled() { EventDispatcher::Instance().AddListener(EventKey::OnCoinChanged, this, &MoneyView::Refresh); }

// Has to name the same key, object and method as OnEnabled for the listener to be found.
void MoneyView::OnDisabled() {
  EventDispatcher::Instance().RemoveListener(EventKey::OnCoinChanged, this, &MoneyView::Refresh);
}

void MoneyView::OnStart() {
  StartRoutine([](MoneyView* self) -> engine::Routine {
    co_await engine::NextFrame();
    self->Refresh();
  }(this));
}

void MoneyView::Refresh() {
  engine::Label* label = value.Get();
  Game* game = Game::Instance();
  if (!label || !game) return;
  label->SetText(Text(game->gameData.money.Value()));
}

// For example 2.5 gives "2", 3.5 gives "4", and -0.4 gives "0".
std::string MoneyView::Text(double balance) {
  // nearbyint follows the default rounding mode, which sends halves to the even neighbour.
  double whole = std::nearbyint(balance);
  if (whole == 0) whole = 0;  // no "-0"
  // The largest double has 309 digits before the point, so the text always fits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  return buffer;
}

}  // namespace park
