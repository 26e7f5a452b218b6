/*
 * Checks the small static helpers of the core code against tables of inputs and results, and the
 * debug money button against a park built in a test scene. The helpers are called directly;
 * captured logs show their warnings and errors, which their return values do not. The camera view
 * is static state that outlives a test, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/core/compare_plugin.hpp"
#include "game/core/constants.hpp"
#include "game/core/parser.hpp"
#include "game/core/settings.hpp"
#include "game/core/test.hpp"
#include "park_fixture.hpp"

using namespace park;

namespace {

TEST(ParserTest, StringToIntKeepsOnlyDigits) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Everything but ASCII digits is dropped, the sign included, so "-1:30" reads as 130. A number
  // above 2147483647 gives 0 instead of wrapping. Leading zeros do not count towards that limit:
  // fourteen characters ending in 42 still give 42.
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"007", 7},
      {"-1:30", 130},
      {"10:30", 1030},
      {"12/05/2026 10:30", 0},  // twelve digits do not fit
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"12345678901", 0},
      {"99999999999999999999999", 0},
      {"00000000000042", 42},
      {"+5", 5},
      {"1 234", 1234},
      {"\xd9\xa3", 0},  // a digit of another script is not a decimal digit here
  };
  for (const Case& c : cases) EXPECT_EQ(Parser::StringToInt(c.text), c.value) << c.text;
}

TEST(ParserTest, ParseStringCutsAtTheFirstUnderscore) {
  const std::pair<const char*, const char*> cases[] = {
      {"Location_3", "Location"}, {"Location", "Location"}, {"_x", ""}, {"a_b_c", "a"}, {"", ""}, {"Area_", "Area"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Parser::ParseString(in), out) << in;
}

TEST(ComparePluginTest, OnlyOneIsTrue) {
  EXPECT_TRUE(ComparePlugin::IntToBool(1));
  for (int v : {0, 2, -1}) EXPECT_FALSE(ComparePlugin::IntToBool(v)) << v;
  EXPECT_EQ(ComparePlugin::BoolToInt(true), 1);
  EXPECT_EQ(ComparePlugin::BoolToInt(false), 0);
}

TEST(ConstantsTest, CornersComeFromTheCameraEachTime) {
  EXPECT_EQ(Constants::CoinFree, 50);
  EXPECT_FLOAT_EQ(Constants::TimeShowPopup, 0.3f);
  {
    engine::LogCapture log;
    EXPECT_EQ(Constants::BottomLeft(), engine::Vec3(0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No main camera view"));
  }
  float cameraX = 10;
  // The lambda holds cameraX by reference, so the later change to -4 reaches the corners without
  // setting the view again. The right corner is 10 + 1 * 20 = 30.
  Constants::SetMainCameraView([&](const engine::Vec3& p) { return engine::Vec3(cameraX + p.x * 20, p.y * 10, 5); });
  EXPECT_EQ(Constants::BottomLeft(), engine::Vec3(10, 0, 5));
  EXPECT_EQ(Constants::UpRight(), engine::Vec3(30, 10, 5));
  cameraX = -4;  // the camera moved
  EXPECT_EQ(Constants::BottomLeft(), engine::Vec3(-4, 0, 5));
  // The view refers to a local of this test and must not stay set after it returns.
  Constants::SetMainCameraView(nullptr);
}

TEST(ConstantsTest, DuplicateStringValuesAreReported) {
  engine::LogCapture log;
  Constants::ValidateProperties();
  EXPECT_TRUE(log.Entries().empty());
  const std::vector<std::pair<std::string_view, std::string_view>> fields = {
      {"A", "x"}, {"B", "y"}, {"C", "x"}, {"D", "x"}};
  Constants::ReportDuplicates(fields);
  // The first field with a value is not reported, only its repeats: "x" is in A, C and D, which
  // gives errors for C and D.
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(log.Entries()[0].text, "Duplicate value: field C, value x");
  EXPECT_EQ(log.Entries()[1].text, "Duplicate value: field D, value x");
}

struct TestMoneyTest : park_test::CoreTest {};

TEST_F(TestMoneyTest, OnClickAddsTestMoneyAndSaves) {
  GameResource::SetInstance(park_test::MakeCatalogue(1, 0, 10));
  auto park = park_test::BuildPark(scene);
  auto* button = scene.CreateObject("Debug")->AddComponent<park::Test>();
  engine::ActionCollector actions;
  button->Describe(actions);
  ASSERT_EQ(actions.actions.size(), 1u);
  EXPECT_EQ(actions.actions[0].name, "OnClick");
  // The handler is reached through the described action, so its listing under the name OnClick is
  // covered too.
  actions.actions[0].fn(button, nullptr);
  EXPECT_EQ(park.game->gameData.money.Value(), 100010);
  // The stored record must hold the same total as the live one, which shows that the click also
  // saved.
  EXPECT_EQ(Settings::GameData()->money.Value(), 100010);
}

}  // namespace
