/*
 * Runs the whole game without a window, frame by frame and as fast as it can, and gathers figures
 * about the run. Start sets up the clock, log capture, app and scene, plays any away time and
 * takes a baseline; RunUntilMinute then advances frames and adds a timeline row per game minute;
 * Finish closes the app and returns the report. These steps share one Impl and must be called in
 * that order. RunSimCommand drives them for the command line, prints a summary and writes the
 * report as JSON and as an SVG chart.
 */
#include "sim/simulation.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/platform/quit_signal.hpp"
#include "engine/reflect/json.hpp"
#include "game/characters/player_presence.hpp"
#include "game/core/game.hpp"
#include "game/core/game_data.hpp"
#include "game/meta/away_time.hpp"
#include "sim/autopilot.hpp"
#include "sim/balance_trace.hpp"
#include "sim/resident_memory.hpp"

namespace park {
namespace {

const char* SlotKind(SlotData::Type t) {
  switch (t) {
    case SlotData::Type::ChipFactory: return "ChipFactory";
    case SlotData::Type::CardFactory: return "CardFactory";
    case SlotData::Type::ChipMachine: return "ChipMachine";
    case SlotData::Type::CardMachine: return "CardMachine";
  }
  return "Station";
}

// Without --start the simulated calendar starts on a fixed day and follows game time, so two
// runs with one seed see the same days.
engine::DateTime SimStart(const SimOptions& options) {
  static const engine::DateTime fixed = *engine::DateTime::FromParts(2026, 12, 1, 9, 0, 0, 0, 0);
  return options.start ? *options.start : fixed;
}

// mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of the
// pattern. An empty result means the folder could not be made.
std::string MakeTempDir() {
  std::string base = (std::filesystem::temp_directory_path() / "jackpot-park-sim-XXXXXX").string();
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  return std::string(buf.data());
}

}  // namespace

// State that lives from Start to Finish. The callbacks Start hands to the away run refer to this
// object, so it stays in one place behind the unique_ptr.
struct Simulation::Impl {
  SimOptions options;
  std::string dataDir;
  bool tempDir = false;
  std::unique_ptr<engine::App> app;
  std::unique_ptr<Autopilot> pilot;
  std::unique_ptr<engine::LogCapture> log;
  BalanceTrace balanceTrace;
  LivenessWatch liveness;
  SimReport report;
  std::chrono::steady_clock::time_point wallStart;
  // Money at the latest Snapshot; the next one takes its difference from this.
  double lastMoney = 0;
  double earnedThisMinute = 0;
  // Levels at the latest Snapshot, where -1 marks a pad not seen before.
  std::vector<int> slotLevels, botLevels;
  // What the next level cost when the current level was first seen, which a purchase reports as
  // its price.
  std::vector<double> slotPrice, botPrice;
  // Number of the next timeline row, counted from the scene's start, so an away run moves it
  // forward.
  int nextMinute = 1;

  double Minutes() const { return app ? app->time().time / 60.0 : 0; }

  void AdvanceCalendar() {
    // The date is computed from the frame count and not from wall time, at 60 frames to the game
    // second: 3600 frames move it on by about a minute, however long they took.
    const std::int64_t frameTicks = engine::TimeSpan::TicksPerSecond / 60;
    engine::Clock::SetNowForTests(SimStart(options).AddTicks(frameTicks * static_cast<std::int64_t>(app->time().frameCount)));
  }

  // Compares the game's money and levels with the previous call and, if `record` is set, books the
  // differences. With `record` false it only takes the baseline. Just the net change between two
  // calls is visible: +50 and -20 in one frame count as 30 earned and nothing spent.
  void Snapshot(bool record) {
    Game* game = Game::Instance();
    if (!game) return;
    GameData& d = game->gameData;
    double money = d.money.Value();
    double delta = money - lastMoney;
    if (record) {
      if (delta > 0) {
        report.earned += delta;
        earnedThisMinute += delta;
      } else if (delta < 0) {
        // Delta is negative here, so subtracting it raises the total spent.
        report.spent -= delta;
      }
    }
    lastMoney = money;
    slotLevels.resize(d.slotDatas.size(), -1);
    slotPrice.resize(d.slotDatas.size(), 0);
    for (std::size_t i = 0; i < d.slotDatas.size(); ++i) {
      const SlotData& s = d.slotDatas[i];
      // Must run before the stored level and price are updated below, as it needs the old ones. A
      // pad first seen in this call has level -1 and is not reported, and a jump of two levels
      // gives one purchase.
      if (record && slotLevels[i] >= 0 && s.level > slotLevels[i])
        report.purchases.push_back({Minutes(), "station " + std::to_string(i), SlotKind(s.type), s.level, slotPrice[i]});
      // The cost field holds what is still owed, so it is read only when the level changes. A pad
      // at level 1 that owes 100 keeps 100 here while it is paid off, and that is the price
      // reported when it reaches level 2.
      if (slotLevels[i] != s.level) slotPrice[i] = s.cost.Value();
      slotLevels[i] = s.level;
    }
    botLevels.resize(d.botDatas.size(), -1);
    botPrice.resize(d.botDatas.size(), 0);
    for (std::size_t i = 0; i < d.botDatas.size(); ++i) {
      const BotData& b = d.botDatas[i];
      // The same rules as for stations apply: old level and price first, then the update.
      if (record && botLevels[i] >= 0 && b.level > botLevels[i])
        report.purchases.push_back({Minutes(), "employee " + std::to_string(i),
                                    b.type == BotType::Factory ? "FactoryEmployee" : "MachineEmployee", b.level, botPrice[i]});
      if (botLevels[i] != b.level) botPrice[i] = b.cost.Value();
      botLevels[i] = b.level;
    }
  }

  // The levels for the balance trace, in pad order.
  static std::string LevelsText() {
    Game* game = Game::Instance();
    std::string text = "s:";
    if (!game) return text + "/b:";
    const GameData& d = game->gameData;
    // Station levels 2, 0, 1 and employee levels 1, 0 give "s:2,0,1/b:1,0".
    for (std::size_t i = 0; i < d.slotDatas.size(); ++i) text += (i ? "," : "") + std::to_string(d.slotDatas[i].level);
    text += "/b:";
    for (std::size_t i = 0; i < d.botDatas.size(); ++i) text += (i ? "," : "") + std::to_string(d.botDatas[i].level);
    return text;
  }

  // Counts the current state afresh instead of adding to it, so it can be called for each row and
  // again at the end. Without a game the counts are 0 and the money keeps its last value.
  void Measure() {
    Game* game = Game::Instance();
    report.stationsUnlocked = 0;
    report.employeesHired = 0;
    if (game) {
      for (auto& s : game->gameData.slotDatas) report.stationsUnlocked += s.level > 0;
      for (auto& b : game->gameData.botDatas) report.employeesHired += b.level > 0;
      report.money = game->gameData.money.Value();
    }
    auto& prefs = app->prefs();
    report.visitorsServed = prefs.GetInt("ServedVisitors");
    report.areasOpen = 0;
    for (auto& e : prefs.Entries())
      if (e.key.rfind("LocationOpen", 0) == 0 && e.kind == engine::PreferenceKind::Int && e.intValue == 1) report.areasOpen++;
    NoteTutorial();
  }

  // Checked every frame until done, so the report has the moment and not the minute.
  void NoteTutorial() {
    // A save that already has the flag set gets the time of the first check, not of the real
    // completion.
    if (!report.tutorialCompleted && app->prefs().GetInt("TrainingCompleted") == 1) {
      report.tutorialCompleted = true;
      report.tutorialCompletedAt = Minutes();
    }
  }
};

Simulation::Simulation(SimOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

// The autopilot was built on the app, so it goes first. The clock override is lifted once the app
// is gone, and only then is a temporary folder deleted, with errors ignored; a folder the caller
// named stays. After Finish this is the second Quit on the same app.
Simulation::~Simulation() {
  if (impl_->app) impl_->app->Quit();
  impl_->pilot.reset();
  impl_->app.reset();
  engine::Clock::ClearOverride();
  if (impl_->tempDir && !impl_->dataDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(impl_->dataDir, ec);
  }
}

// Valid only once Start has created the app, unlike the two getters below, which return 0 or an
// empty string before that.
engine::App& Simulation::app() { return *impl_->app; }
double Simulation::GameMinutes() const { return impl_->Minutes(); }
std::string Simulation::AutopilotGoal() const { return impl_->pilot ? impl_->pilot->Goal() : std::string(); }

// On false, `error` holds the reason and the object is only fit to be destroyed. The destructor
// copes with any stage reached.
bool Simulation::Start(std::string& error) {
  Impl& m = *impl_;
  m.dataDir = m.options.dataDir;
  if (m.dataDir.empty()) {
    m.dataDir = MakeTempDir();
    m.tempDir = true;
    if (m.dataDir.empty()) {
      error = "cannot make a temporary data folder";
      return false;
    }
  }
  // Set before the app exists, so what it reads from the clock while starting is already simulated
  // time.
  engine::Clock::SetNowForTests(SimStart(m.options));
  // Capturing begins before the app is built, so messages from startup and scene loading are in
  // the report's counts.
  m.log = std::make_unique<engine::LogCapture>();
  engine::AppOptions ao;
  ao.dataDir = m.dataDir;
  ao.contentDir = m.options.contentDir;
  ao.seed = m.options.seed;
  m.app = std::make_unique<engine::App>(ao);
  if (!m.app->prefs().IsPersistent()) {
    error = "the data folder " + m.dataDir + " cannot be used: " + m.app->prefsOpenError();
    return false;
  }
  // The autosave clock runs on game time and wall time added up, so a second of either commits
  // the pending changes: a run hundreds of times faster than real time still saves every game
  // second, and one whose frames are slow (a sanitizer build, a busy machine) every wall second.
  engine::App* appPtr = m.app.get();
  const auto wallStart = std::chrono::steady_clock::now();
  m.app->realtime = [appPtr, wallStart] {
    return appPtr->time().unscaledTime + std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  };
  if (!m.options.balanceTracePath.empty() && !m.balanceTrace.Open(m.options.balanceTracePath, error)) return false;
  AwayTime::StampSaves(m.app->prefs());
  // The option is in minutes and the call takes seconds. If the result is not above 0, the
  // ordinary first frame further down is played instead.
  const double awaySeconds = AwayTime::Playable(m.options.awayMinutes * 60, *AwaySettings::Current());
  if (awaySeconds > 0) m.app->prefs().HoldCommits(true);  // see PlayAway
  if (!m.app->LoadScene(m.options.scene, &error)) return false;
  if (m.options.autopilot) m.pilot = std::make_unique<Autopilot>(*m.app);
  else SetPlayerAbsent(m.app->scene(), true);
  m.report.seed = m.options.seed;
  // Taken after loading, so the reported speed covers the away run and the played minutes but not
  // the time to load the scene.
  m.wallStart = std::chrono::steady_clock::now();
  if (awaySeconds > 0) {
    // As at a start after a break: the away run's first frame is the park's first.
    AwayRunOptions away;
    // The away run plays its own frames outside RunUntilMinute, so the calendar has to be moved
    // from this callback.
    away.afterFrame = [&m] { m.AdvanceCalendar(); };
    if (m.options.awayProgress) away.onProgress = [&m](double share) { m.options.awayProgress(share); return true; };
    away.playerReturns = m.options.autopilot;
    m.report.away = PlayAway(*m.app, awaySeconds, away);
    m.report.awayPlayed = true;
    // The first row is the next full minute after the away time: 30.5 minutes give 31. The small
    // addition makes a sum just under 30 count as 30, so the next row is 31 there too.
    m.nextMinute = static_cast<int>(std::floor(m.Minutes() + 1e-9)) + 1;
  } else {
    m.app->Frame();
    m.AdvanceCalendar();
  }
  // Baseline only: money and levels from the save or the away run do not count as earned or
  // bought.
  m.Snapshot(false);
  m.balanceTrace.Record(m.lastMoney, m.LevelsText());
  return true;
}

// `minute` is counted from the scene's start, away time included, not from this call. A quit
// signal ends the loop early, between two frames, and `onMinute` may be empty.
void Simulation::RunUntilMinute(double minute, const std::function<void(const SimMinute&)>& onMinute) {
  Impl& m = *impl_;
  while (m.Minutes() < minute - 1e-9 && engine::QuitSignalReceived() == 0) {
    if (m.pilot) m.pilot->Tick();
    m.app->Frame();
    m.AdvanceCalendar();
    // Comes before the trace and the minute row, since both use figures it updates: `lastMoney`,
    // and `earnedThisMinute` with this frame's income.
    m.Snapshot(true);
    if (!m.report.tutorialCompleted) m.NoteTutorial();
    if (m.balanceTrace.IsOpen()) m.balanceTrace.Record(m.lastMoney, m.LevelsText());
    // A tenth of a second is finer than any spell that matters and keeps the watch cheap.
    if (m.app->time().frameCount % 6 == 0) m.liveness.Sample(m.app->scene(), m.app->time().time);
    if (m.Minutes() + 1e-9 >= m.nextMinute) {
      m.Measure();
      // Memory stays 0 when it is not asked for, and the JSON report leaves out the field in that
      // case.
      SimMinute row{m.nextMinute, m.report.money, m.earnedThisMinute, m.report.visitorsServed, m.options.recordMemory ? ResidentKilobytes() : 0,
                    m.app->scene().ObjectCount()};
      m.report.timeline.push_back(row);
      m.earnedThisMinute = 0;
      m.nextMinute++;
      if (onMinute) onMinute(row);
    }
  }
}

// Needs a successful Start. The figures are taken while the app still runs; the save results are
// read after Quit, because only then is it known what the last commit could not write.
SimReport Simulation::Finish() {
  Impl& m = *impl_;
  m.Measure();
  m.report.minutes = m.Minutes();
  m.report.frames = m.app->time().frameCount;
  m.report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m.wallStart).count();
  // 10 game minutes in 3 wall seconds give 600 / 3 = 200 times real time.
  m.report.realtimeFactor = m.report.wallSeconds > 0 ? m.report.minutes * 60.0 / m.report.wallSeconds : 0;
  m.report.liveness = m.liveness.Figures();
  m.report.errors = m.log->Count(engine::LogLevel::Error);
  m.report.warnings = m.log->Count(engine::LogLevel::Warning);
  // Only the first ten error texts are kept, while the count above covers them all.
  for (auto& e : m.log->Entries())
    if (e.level == engine::LogLevel::Error && m.report.firstErrors.size() < 10) m.report.firstErrors.push_back(e.text);
  m.report.stoppedBySignal = engine::QuitSignalReceived();
  m.app->Quit();
  // The quit path made the last commit; what it could not write is lost with this process.
  // Changes held on purpose (an away run cut short) are not a failure.
  m.report.unsavedChanges = m.app->prefs().SaveFailing() ? m.app->prefs().UnsavedChangeCount() : 0;
  m.report.traceError = m.balanceTrace.Error();
  m.report.saveError = m.app->prefs().SaveError();
  return m.report;
}

engine::Json SimReport::ToJson() const {
  engine::Json j = engine::Json::object();
  j["minutes"] = minutes;
  j["seed"] = seed;
  j["frames"] = frames;
  j["wall_seconds"] = wallSeconds;
  j["realtime_factor"] = realtimeFactor;
  j["money"] = money;
  j["earned"] = earned;
  j["spent"] = spent;
  j["tutorial"] = {{"completed", tutorialCompleted},
                   {"completed_at_minutes", tutorialCompleted ? engine::Json(tutorialCompletedAt) : engine::Json(nullptr)}};
  engine::Json p = engine::Json::array();
  for (auto& x : purchases)
    p.push_back({{"minute", x.minute}, {"pad", x.pad}, {"kind", x.kind}, {"level", x.level}, {"price", x.price}});
  j["purchases"] = p;
  j["stations_unlocked"] = stationsUnlocked;
  j["employees_hired"] = employeesHired;
  j["areas_open"] = areasOpen;
  j["visitors_served"] = visitorsServed;
  j["log"] = {{"errors", errors}, {"warnings", warnings}, {"first_errors", firstErrors}};
  engine::Json t = engine::Json::array();
  for (auto& r : timeline) {
    t.push_back({{"minute", r.minute}, {"money", r.money}, {"revenue_per_min", r.revenuePerMin}, {"visitors_served", r.visitorsServed},
                 {"scene_objects", r.sceneObjects}});
    // The field is added to the row just pushed, and is absent where memory was not recorded or
    // could not be read.
    if (r.rssKb > 0) t.back()["rss_kb"] = r.rssKb;
  }
  j["timeline"] = t;
  if (awayPlayed)
    j["away"] = {{"minutes", away.seconds / 60.0}, {"frames", away.frames}, {"visitors_served", away.visitorsServed},
                 {"money_on_piles", away.moneyOnPiles}, {"goods_made", away.goodsMade}, {"wall_seconds", away.wallSeconds}};
  j["liveness"] = liveness.ToJson();
  return j;
}

std::string SimReport::ChartSvg() const {
  const double W = 900, H = 420, left = 70, right = 70, top = 30, bottom = 50;
  // Starting at 1 keeps the scales from dividing by zero when the timeline is empty or nothing was
  // earned.
  double maxMoney = 1, maxRevenue = 1;
  for (auto& r : timeline) {
    maxMoney = std::max(maxMoney, r.money);
    maxRevenue = std::max(maxRevenue, r.revenuePerMin);
  }
  double maxMinute = std::max(1.0, minutes);
  // The plot is 900 - 70 - 70 = 760 wide, so the middle of the run lands at 70 + 380 = 450.
  auto x = [&](double minute) { return left + (W - left - right) * minute / maxMinute; };
  // SVG counts y downwards, so values are subtracted from the base line: 0 lies at 420 - 50 = 370
  // and the maximum at 370 - 340 = 30. Money and revenue each have their own scale.
  auto yMoney = [&](double v) { return H - bottom - (H - top - bottom) * v / maxMoney; };
  auto yRevenue = [&](double v) { return H - bottom - (H - top - bottom) * v / maxRevenue; };
  std::ostringstream s;
  s << std::fixed << std::setprecision(1);
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  s << "<rect width=\"100%\" height=\"100%\" fill=\"#fbfaf5\"/>\n";
  s << "<text x=\"" << left << "\" y=\"18\" font-size=\"14\">Jackpot Park: money (gold) and revenue per minute (green); purchases marked</text>\n";
  s << "<line x1=\"" << left << "\" y1=\"" << H - bottom << "\" x2=\"" << W - right << "\" y2=\"" << H - bottom << "\" stroke=\"#888\"/>\n";
  // Six labels per axis. The precision drops to 0 for the label text and returns to 1 for
  // coordinates.
  for (int i = 0; i <= 5; ++i) {
    double m = maxMinute * i / 5.0;
    s << "<text x=\"" << x(m) << "\" y=\"" << H - bottom + 18 << "\" text-anchor=\"middle\">" << std::setprecision(0) << m
      << " min</text>\n" << std::setprecision(1);
    s << "<text x=\"" << left - 6 << "\" y=\"" << yMoney(maxMoney * i / 5.0) + 4 << "\" text-anchor=\"end\" fill=\"#b8860b\">"
      << std::setprecision(0) << maxMoney * i / 5.0 << "</text>\n";
    s << "<text x=\"" << W - right + 6 << "\" y=\"" << yRevenue(maxRevenue * i / 5.0) + 4 << "\" fill=\"#2e8b57\">"
      << maxRevenue * i / 5.0 << "</text>\n" << std::setprecision(1);
  }
  for (auto& pch : purchases)
    s << "<line x1=\"" << x(pch.minute) << "\" y1=\"" << top << "\" x2=\"" << x(pch.minute) << "\" y2=\"" << H - bottom
      << "\" stroke=\"#c8c8d8\" stroke-dasharray=\"3,3\"><title>" << pch.kind << " level " << pch.level << "</title></line>\n";
  auto path = [&](auto y, auto value, const char* colour) {
    // Both curves start at minute 0 with value 0, a point the timeline does not hold.
    s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"" << x(0) << "," << y(0.0);
    for (auto& r : timeline) s << " " << x(r.minute) << "," << y(value(r));
    s << "\"/>\n";
  };
  path(yMoney, [](const SimMinute& r) { return r.money; }, "#daa520");
  path(yRevenue, [](const SimMinute& r) { return r.revenuePerMin; }, "#2e8b57");
  s << "</svg>\n";
  return s.str();
}

double Simulation::AwayMinutes() const { return impl_->report.awayPlayed ? impl_->report.away.seconds / 60.0 : 0; }
// Points into this object's report, so it must not be used after the Simulation is destroyed. Null
// means no away run was played.
const AwaySummary* Simulation::Away() const { return impl_->report.awayPlayed ? &impl_->report.away : nullptr; }

// Exit code 1 stands for a failed start, trace, save or output file, and 128 plus the signal
// number for a run that was stopped but otherwise went well.
int RunSimCommand(const SimOptions& given, std::ostream& out, std::ostream& err) {
  SimOptions options = given;
  int shownTenth = -1;
  // A callback the caller supplied is kept. The lambda refers to `shownTenth`, which is declared
  // before `sim` and so outlives it.
  if (options.progress && !options.awayProgress)
    options.awayProgress = [&](double share) {
      // Progress is cut to tenths and each is printed once in a row: shares of 0.31 and 0.37 both
      // give 3, so "30%" appears a single time.
      int tenth = static_cast<int>(share * 10);
      if (tenth == shownTenth) return;
      shownTenth = tenth;
      out << "away " << std::setw(3) << tenth * 10 << "%\n" << std::flush;
    };
  Simulation sim(options);
  std::string error;
  if (!sim.Start(error)) {
    err << "jackpot-park: " << error << "\n";
    return 1;
  }
  if (const AwaySummary* away = sim.Away()) {
    std::string text;
    for (char c : away->Text()) text += c == '\n' ? std::string("; ") : std::string(1, c);
    out << std::fixed << std::setprecision(2) << "While you were away: " << text << " (" << away->frames << " frames in "
        << away->wallSeconds << " s)\n";
  }
  // The target is absolute, so the away time is added: 30 minutes away and 10 to play run until
  // minute 40.
  sim.RunUntilMinute(sim.AwayMinutes() + options.minutes, [&](const SimMinute& r) {
    if (!options.progress) return;
    Game* g = Game::Instance();
    int stations = 0;
    if (g)
      for (auto& s : g->gameData.slotDatas) stations += s.level > 0;
    out << "minute " << std::setw(4) << r.minute << "  money " << std::setw(12) << std::fixed << std::setprecision(0) << r.money
        << "  stations " << std::setw(2) << stations << "  visitors " << r.visitorsServed << "\n";
  });
  SimReport report = sim.Finish();
  out << std::fixed << std::setprecision(1) << "Played " << report.minutes << " minutes in " << report.wallSeconds << " s ("
      << std::setprecision(0) << report.realtimeFactor << "x real time): money " << report.money << ", earned " << report.earned
      << ", spent " << report.spent << ", " << report.stationsUnlocked << " stations, " << report.employeesHired
      << " employees, " << report.areasOpen << " areas, " << report.visitorsServed << " visitors served, tutorial "
      << (report.tutorialCompleted ? "done" : "not done") << ", " << report.errors << " errors, " << report.warnings
      << " warnings\n";
  if (report.stoppedBySignal != 0 && report.unsavedChanges == 0)
    out << "Stopped early by signal " << report.stoppedBySignal << "; the progress so far was saved\n";
  // Trace and save failures set the code but do not stop here, so the report and chart are still
  // written.
  int code = 0;
  if (!report.traceError.empty()) {
    err << "jackpot-park: " << report.traceError << "\n";
    code = 1;
  }
  if (report.unsavedChanges > 0) {
    err << "jackpot-park: " << engine::PreferenceStore::UnsavedText(report.unsavedChanges, report.saveError) << "\n";
    code = 1;
  }
  if (!options.reportPath.empty()) {
    std::ofstream f(options.reportPath);
    f << report.ToJson().dump(2) << "\n";
    if (!f) {
      err << "jackpot-park: cannot write " << options.reportPath << "\n";
      return 1;
    }
    out << "Report: " << options.reportPath << "\n";
  }
  if (!options.chartPath.empty()) {
    std::ofstream f(options.chartPath);
    f << report.ChartSvg();
    if (!f) {
      err << "jackpot-park: cannot write " << options.chartPath << "\n";
      return 1;
    }
    out << "Chart: " << options.chartPath << "\n";
  }
  // Follows the shell convention, so an interrupt (signal 2) gives 130. An earlier failure keeps
  // its code 1.
  if (code == 0 && report.stoppedBySignal != 0) code = 128 + report.stoppedBySignal;
  return code;
}

}  // namespace park
