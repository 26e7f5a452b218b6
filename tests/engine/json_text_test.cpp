// Text from outside the program (a save, an import, a content file) read into JSON values.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/reflect/json.hpp"
#include "engine/reflect/json_text.hpp"

namespace engine {
namespace {

std::string Nested(int depth, const std::string& inner = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

// A repeated member keeps its first place and takes its last value: "b" stays in front with 4, and
// the size is 3, not 4.
TEST(JsonTextTest, ReadsJsonKeepingMemberOrderAndTheLastOfARepeatedMember) {
  Json j;
  std::string err;
  ASSERT_TRUE(ParseJson(R"({"b": 1, "a": [true, null, 2.5, -3, "x"], "c": {"d": {}}, "b": 4})", j, err)) << err;
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j.begin().key(), "b");
  EXPECT_EQ(j["b"], 4);
  EXPECT_EQ(j["a"], Json::parse(R"([true, null, 2.5, -3, "x"])"));
  EXPECT_TRUE(j["c"]["d"].is_object());
  // The old contents of j are replaced, and a bare number is a valid document.
  ASSERT_TRUE(ParseJson("7", j, err));
  EXPECT_EQ(j, 7);
}

// Comparing each new name with all earlier ones would cost about 5 billion comparisons for 100000
// members, so a slow lookup shows up here as a long run.
TEST(JsonTextTest, AnObjectWithManyMembersReadsWhole) {
  std::string text = "{";
  constexpr int kMembers = 100000;
  for (int i = 0; i < kMembers; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  // Repeats a name from near the front: the size must not grow, and "k5" must stay sixth.
  text += ",\"k5\":-5}";
  Json j;
  std::string err;
  ASSERT_TRUE(ParseJson(text, j, err)) << err;
  EXPECT_EQ(j.size(), static_cast<std::size_t>(kMembers));
  EXPECT_EQ(j["k5"], -5);
  EXPECT_EQ(j["k99999"], 99999);
  EXPECT_EQ(std::next(j.begin(), 5).key(), "k5");
}

// Limits are tested from both sides: 512 levels pass and 513 fail, 5 bytes pass and 6 fail, the
// trailing space counting as the sixth.
TEST(JsonTextTest, RefusesDeepNestingLongTextAndBadSyntaxWithAReason) {
  const struct {
    const char* name;
    std::string text;
    std::size_t maxBytes;
    const char* reason;  // empty: accepted
  } cases[] = {
      {"as deep as allowed", Nested(kJsonMaxDepth), SIZE_MAX, ""},
      {"one level deeper", Nested(kJsonMaxDepth + 1), SIZE_MAX, "nested deeper than 512 arrays and objects"},
      {"a deep first member", "{\"x\":" + Nested(100000) + ",\"money\":1}", SIZE_MAX, "nested deeper than 512"},
      {"at the size limit", "[1,2]", 5, ""},
      {"past the size limit", "[1,2] ", 5, "6 bytes long, more than the 5 allowed"},
      {"cut short", "{\"a\": [1, 2", SIZE_MAX, "not valid JSON: parse error at line 1, column 12"},
      {"empty", "", SIZE_MAX, "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused text must leave the caller's value alone.
    Json j = "untouched";
    std::string err;
    const bool ok = ParseJson(c.text, j, err, c.maxBytes);
    if (*c.reason == '\0') {
      EXPECT_TRUE(ok) << err;
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(j, "untouched");
  }
  // Objects nest the same way arrays do.
  std::string objects;
  // 600 objects, each the first member of the one around it, go past the 512 levels.
  for (int i = 0; i < 600; ++i) objects += "{\"a\":";
  objects += "1" + std::string(600, '}');
  Json j;
  std::string err;
  EXPECT_FALSE(ParseJson(objects, j, err));
  EXPECT_NE(err.find("nested deeper"), std::string::npos) << err;
}

}  // namespace
}  // namespace engine
