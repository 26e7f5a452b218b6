// The command line both programs read: what is accepted, and the message for what is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/command_line.hpp"

namespace park {
namespace {

// Puts the program name in front, since a real argv starts with it, then collects pointers into
// the strings' own buffers. args is a copy that lives until the call returns, and nothing may be
// inserted after the pointers are taken, or they could dangle.
bool Parse(std::vector<std::string> args, CommandLine& o, std::string& error, Program program = Program::Desktop) {
  args.insert(args.begin(), ProgramName(program));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), program, o, error);
}

// Reads one long shot line with many options, then an empty desktop line for the defaults, then
// sim and save lines under both programs.
TEST(CommandLineTest, AcceptsTheCommandsAndTheirValues) {
  CommandLine o;
  std::string error;
  ASSERT_TRUE(Parse({"shot", "--out", "x.png", "--frames", "30", "--size", "720x1280", "--scene", "scenes/a.json", "--seed", "9",
                     "--data-dir", "/tmp/d", "--content", "/tmp/c", "--stats", "--tutorial-step", "3", "--popup", "quests", "--minutes", "60"},
                    o, error))
      << error;
  EXPECT_EQ(o.command, "shot");
  EXPECT_EQ(o.out, "x.png");
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_TRUE(o.stats);
  EXPECT_EQ(o.tutorialStep, 3);
  EXPECT_EQ(o.popup, "quests");
  EXPECT_TRUE(o.minutesGiven);
  EXPECT_DOUBLE_EQ(o.minutes, 60);
  // With no arguments the desktop program falls back to play at 540x960. The headless program
  // refuses the same empty line, as a case further down shows.
  CommandLine play;
  ASSERT_TRUE(Parse({}, play, error));
  EXPECT_EQ(play.command, "play");
  EXPECT_FALSE(play.minutesGiven) << "a shot plays no game time unseen unless asked";
  EXPECT_EQ(play.width, 540);
  EXPECT_EQ(play.height, 960);

  // sim and save belong to both programs, so the same lines must give the same values whichever
  // program name and Program go in.
  for (Program program : {Program::Desktop, Program::Headless}) {
    CommandLine sim;
    ASSERT_TRUE(Parse({"sim", "--minutes", "2.5", "--trace-balance", "t.txt", "--data-dir", "d"}, sim, error, program)) << error;
    EXPECT_EQ(sim.command, "sim");
    EXPECT_DOUBLE_EQ(sim.minutes, 2.5);
    EXPECT_EQ(sim.traceBalance, "t.txt");
    CommandLine late;
    // The start is a full timestamp with seven fraction digits and an offset, and it is kept as
    // the text that was given. A bare date is refused below.
    ASSERT_TRUE(Parse({"sim", "--start", "2026-12-31T23:59:00.0000000+01:00"}, late, error, program)) << error;
    EXPECT_EQ(late.start, "2026-12-31T23:59:00.0000000+01:00");
    EXPECT_FALSE(sim.noAutopilot);
    EXPECT_DOUBLE_EQ(sim.awayMinutes, 0);
    CommandLine away;
    // Zero is a valid number of minutes; the refusals below begin with negative ones.
    ASSERT_TRUE(Parse({"sim", "--away", "30", "--minutes", "0", "--no-autopilot"}, away, error, program)) << error;
    EXPECT_DOUBLE_EQ(away.awayMinutes, 30);
    EXPECT_DOUBLE_EQ(away.minutes, 0);
    EXPECT_TRUE(away.noAutopilot);
    CommandLine save;
    ASSERT_TRUE(Parse({"save", "export", "f.json"}, save, error, program)) << error;
    EXPECT_EQ(save.args, (std::vector<std::string>{"export", "f.json"}));
  }
}

TEST(CommandLineTest, RefusesWhatItDoesNotKnowWithAMessage) {
  // mentions is a piece of the message, not the whole of it, so the wording around it may change.
  // Rows that name no program run as Desktop.
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
    Program program = Program::Desktop;
  };
  // A row expects either the option or the bad value in the message: "--frames 0" must name
  // --frames, while "--frames ten" must repeat ten. 2026-02-30 has the right shape but is no real
  // day, so the shape alone is not enough.
  const Case cases[] = {
      {{"--fast"}, "--fast"},
      {{"dance"}, "dance"},
      {{"shot"}, "--out"},
      {{"shot", "--out", "a.png", "--frames", "0"}, "--frames"},
      {{"shot", "--out", "a.png", "--frames", "ten"}, "ten"},
      {{"shot", "--out", "a.png", "--tutorial-step", "-1"}, "--tutorial-step"},
      {{"shot", "--out", "a.png", "--popup", "../x"}, "--popup needs settings"},
      {{"sim", "--tutorial-step", "2"}, "desktop program", Program::Headless},
      {{"--size", "720"}, "--size"},
      {{"--size", "8x8"}, "--size"},
      {{"--seed", "-3"}, "--seed"},
      {{"--data-dir"}, "--data-dir"},
      {{"save", "show", "--data-dir", ""}, "empty", Program::Headless},  // not the real save
      {{"sim", "--start", "2026-12-31"}, "--start"},
      {{"sim", "--start", "2026-02-30T10:00:00.0000000+00:00"}, "2026-02-30"},
      {{"play", "extra"}, "extra"},
      {{"sim", "--minutes", "-1"}, "--minutes"},
      {{"sim", "--away", "-5"}, "--away"},
      {{"sim", "--away", "half"}, "half"},
      {{"sim", "--away"}, "--away"},
      {{"sim", "--trace-balance"}, "--trace-balance"},
      // The headless program has no window: no default command, no window commands or options.
      {{}, "sim or save", Program::Headless},
      {{"play"}, "desktop program", Program::Headless},
      {{"shot", "--out", "a.png"}, "desktop program", Program::Headless},
      {{"sim", "--size", "720x1280"}, "desktop program", Program::Headless},
      {{"dance"}, "sim or save", Program::Headless},
  };
  for (const Case& c : cases) {
    CommandLine o;
    std::string error;
    // An empty list has no front(), so the row without arguments gets a label of its own.
    SCOPED_TRACE(c.args.empty() ? std::string("(nothing)") : c.args.front());
    EXPECT_FALSE(Parse(c.args, o, error, c.program));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

// A program finds its content from where it runs: the build folder's link beside it, else the
// installed layout under its own prefix (wherever that prefix is), never a folder without scenes.
TEST(CommandLineTest, FindsTheContentFromWhereTheProgramRuns) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("jp-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // content folders that exist (with scenes/), under root
    std::string program;               // under root
    std::string expected;              // under root
  };
  // For usr/games/jackpot-park the first choice is usr/games/content, then
  // usr/share/games/jackpot-park. The headless program shares that second folder although its own
  // file name differs. When neither exists the installed path is still returned, so there is a
  // place to name.
  const Case cases[] = {
      {"build folder", {"build/content"}, "build/jackpot-park", "build/content"},
      {"installed", {"usr/share/games/jackpot-park"}, "usr/games/jackpot-park", "usr/share/games/jackpot-park"},
      {"unpacked elsewhere", {"opt/jp/share/games/jackpot-park"}, "opt/jp/games/jackpot-park-headless", "opt/jp/share/games/jackpot-park"},
      {"beside wins", {"usr/games/content", "usr/share/games/jackpot-park"}, "usr/games/jackpot-park", "usr/games/content"},
      {"nothing there names the installed place", {}, "usr/games/jackpot-park", "usr/share/games/jackpot-park"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Folders from the case before would change which place wins, so each case starts from
    // nothing.
    fs::remove_all(root);
    for (const auto& f : c.folders) fs::create_directories(root / f / "scenes");
    // The program file itself is never created: the answer has to come from its path and the
    // folders around it.
    EXPECT_EQ(ContentDirBeside(root / c.program), (root / c.expected).string());
  }
  // A `content` folder without scenes is someone else's: the installed one is used.
  fs::remove_all(root);
  // This is the "beside wins" layout without scenes, which turns the choice round.
  fs::create_directories(root / "usr/games/content");
  fs::create_directories(root / "usr/share/games/jackpot-park/scenes");
  EXPECT_EQ(ContentDirBeside(root / "usr/games/jackpot-park"), (root / "usr/share/games/jackpot-park").string());
  fs::remove_all(root);
}

}  // namespace
}  // namespace park
