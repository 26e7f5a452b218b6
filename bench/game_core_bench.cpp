// Costs of the core paths that run many times a second: saving the record after a payment,
// the money label text, and the event hub fan-out.
#include <benchmark/benchmark.h>

#include <any>
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/json_text.hpp"
#include "game/core/event_dispatcher.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/secured_double.hpp"

namespace {

// Type and level cycle at different lengths so the entries vary: slot i = 11 gets type 3, level 1
// and 1500 * 12 + 0.25 = 18000.25.
std::shared_ptr<park::GameResource> ParkCatalogue() {
  auto c = std::make_shared<park::GameResource>();
  c->gameDataBase.money = 123456.75;
  for (int i = 0; i < 12; ++i)
    c->gameDataBase.slotDatas.emplace_back(static_cast<park::SlotData::Type>(i % 4), i % 5, 1500.0 * (i + 1) + 0.25);
  for (int i = 0; i < 4; ++i)
    c->gameDataBase.botDatas.emplace_back(static_cast<park::BotType>(i % 2), i % 3, 8000.0 * (i + 1));
  return c;
}

void BM_GameSave(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  engine::App app;
  // The catalogue is static state: it is set before the components are made and cleared after the
  // loop, so later benchmarks do not inherit it.
  park::GameResource::SetInstance(ParkCatalogue());
  engine::Scene& scene = app.scene();
  scene.BeginBuild();
  auto* frame = scene.CreateObject("Managers")->AddComponent<park::GameManager>();
  auto* game = scene.CreateObject("Game")->AddComponent<park::Game>();
  frame->managers = {game};
  scene.EndBuild();
  for (auto _ : state) {
    // Raising the money by 1 gives each save a record that differs from the last one.
    game->gameData.money = game->gameData.money + 1.0;
    game->Save();
  }
  park::GameResource::SetInstance(nullptr);
}
BENCHMARK(BM_GameSave);

// A stored record or an import whose object has 100,000 members (an edited save): read at every
// start, so it must cost what the text's length costs, not its square.
void BM_ParseRecordWithManyMembers(benchmark::State& state) {
  std::string text = "{\"junk\":{";
  // The comma goes before each member but the first; the members come to about 1.09 million
  // characters.
  for (int i = 0; i < 100000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  text += "},\"money\":{\"key\":1,\"masked\":0.0}}";
  for (auto _ : state) {
    // Declared inside the loop, so each parse starts from an empty value and freeing the parsed
    // tree is timed too.
    engine::Json j;
    std::string err;
    benchmark::DoNotOptimize(engine::ParseJson(text, j, err));
  }
}
BENCHMARK(BM_ParseRecordWithManyMembers)->Unit(benchmark::kMillisecond);

void BM_FormattedString(benchmark::State& state) {
  const double values[] = {0, 999, 1500, 1234567, 7.1e15, 999.995, 2.5e100, 42.125};
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index over the eight values (8 & 7 = 0), so it must change if their
    // number does; building the amount is timed along with its text.
    park::SecuredDouble amount = values[i++ & 7];
    std::string text = amount.FormattedString();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormattedString);

class Ear : public engine::Component {
  JP_COMPONENT(Ear)
 public:
  int heard = 0;
  void Hear(const std::any&) { heard++; }
};

void BM_DispatchTenListeners(benchmark::State& state) {
  engine::App app;
  park::EventDispatcher hub;
  std::vector<Ear*> ears;
  for (int i = 0; i < 10; ++i) {
    Ear* e = app.scene().CreateObject("Ear")->AddComponent<Ear>();
    hub.AddListener(park::EventKey::OnCoinChanged, e, &Ear::Hear);
    ears.push_back(e);
  }
  // Wrapped once out here, so the loop times the dispatch and not the making of the payload.
  const std::any balance = park::SecuredDouble(1500);
  for (auto _ : state) hub.Dispatch(park::EventKey::OnCoinChanged, balance);
  benchmark::DoNotOptimize(ears[9]->heard);
}
BENCHMARK(BM_DispatchTenListeners);

}  // namespace
