// The command line: what is accepted, and the message for what is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/options.hpp"

namespace {

// Takes the arguments by value, so it can put a program name in front as argv[0] and hand the
// parser writable text without touching the caller's list.
bool Parse(std::vector<std::string> args, client::Options& o, std::string& error) {
  args.insert(args.begin(), "jackpot-park");
  std::vector<char*> argv;
  // Pointers are collected only after the insert above, because inserting can move the strings and
  // leave earlier pointers dangling.
  for (auto& a : args) argv.push_back(a.data());
  return client::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(OptionsTest, AcceptsTheCommandsAndTheirValues) {
  client::Options o;
  std::string error;
  ASSERT_TRUE(Parse({"shot", "--out", "x.png", "--frames", "30", "--size", "720x1280", "--scene", "scenes/a.json", "--seed", "9",
                     "--data-dir", "/tmp/d", "--content", "/tmp/c", "--stats"},
                    o, error))
      << error;
  EXPECT_EQ(o.command, "shot");
  EXPECT_EQ(o.out, "x.png");
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_TRUE(o.stats);
  client::Options play;
  // Only the program name is left here, so the three values below are the defaults.
  ASSERT_TRUE(Parse({}, play, error));
  EXPECT_EQ(play.command, "play");
  EXPECT_EQ(play.width, 540);
  EXPECT_EQ(play.height, 960);
}

TEST(OptionsTest, RefusesWhatItDoesNotKnowWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // Each row pairs bad arguments with text the message must contain: the option at fault, the
  // rejected value, or the required option that is absent, as for a bare "shot". "8x8" is well
  // formed, so it is refused for its value.
  const Case cases[] = {
      {{"--fast"}, "--fast"},
      {{"dance"}, "dance"},
      {{"shot"}, "--out"},
      {{"shot", "--out", "a.png", "--frames", "0"}, "--frames"},
      {{"shot", "--out", "a.png", "--frames", "ten"}, "ten"},
      {{"--size", "720"}, "--size"},
      {{"--size", "8x8"}, "--size"},
      {{"--seed", "-3"}, "--seed"},
      {{"--data-dir"}, "--data-dir"},
      {{"play", "extra"}, "extra"},
  };
  for (const Case& c : cases) {
    // Options and message start fresh for each row, so text left by an earlier refusal cannot
    // satisfy the search below.
    client::Options o;
    std::string error;
    SCOPED_TRACE(c.args.front());
    EXPECT_FALSE(Parse(c.args, o, error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

}  // namespace
