/*
 * Holds the stored JSON of game records to fixture files. Each sample is written and compared with
 * its fixture as text, then the fixture is read back and compared with the sample. Key order,
 * spacing and number text therefore count as part of the format, and changing one of them fails
 * here.
 */
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reflect/json.hpp"
#include "engine/reflect/json_text.hpp"
#include "game/core/json_writer.hpp"
#include "stored_record_samples.hpp"

using namespace park;

namespace {

// Written by the game before its records were read and written through their descriptions:
// a save a player already has must read the same and be written back the same.
std::string Fixture(const std::string& name) {
  const auto path = std::filesystem::path(JP_CONTENT_DIR).parent_path() / "tests" / "game" / "core" / "fixtures" /
                    "stored" / (name + ".json");
  // Binary mode stops line endings from being translated, which would spoil the exact comparison.
  std::ifstream in(path, std::ios::binary);
  // A function that returns a value cannot use ASSERT, so a missing file is reported here and the
  // empty text then fails in the caller too.
  EXPECT_TRUE(in) << "missing fixture " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class R>
std::string Write(const R& record) {
  std::string text;
  JsonWriter w(text);
  record.WriteJson(w);
  // Asked after writing, once the writer has seen the numbers; JSON has no form for infinity or
  // NaN.
  EXPECT_TRUE(w.AllFinite());
  return text;
}

template <class R>
R Read(const std::string& text) {
  engine::Json json;
  std::string err;
  EXPECT_TRUE(engine::ParseJson(text, json, err)) << err;
  R record;
  std::vector<std::string> problems;
  EXPECT_TRUE(record.ReadJson(json, "", problems));
  // A read can succeed and still list problems, so the list must be empty as well.
  EXPECT_EQ(problems, std::vector<std::string>{});
  return record;
}

// Same key and same masked bits: the same eight bytes as the store had them.
void ExpectSameAmount(const SecuredDouble& got, const SecuredDouble& want, const std::string& where) {
  // Equality of amounts ignores the key, so == would accept a re-keyed value. Comparing both
  // fields shows that the stored form itself survived.
  EXPECT_EQ(got.key, want.key) << where;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got.masked), std::bit_cast<std::uint64_t>(want.masked)) << where;
}

template <class List>
void ExpectSameLevelRecords(const List& got, const List& want, const std::string& name) {
  // Must come before the loop, which indexes want by the size of got. ASSERT leaves only this
  // helper; the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::string where = name + "[" + std::to_string(i) + "]";
    EXPECT_EQ(got[i].type, want[i].type) << where;
    EXPECT_EQ(got[i].level, want[i].level) << where;
    ExpectSameAmount(got[i].cost, want[i].cost, where + ".cost");
  }
}

TEST(StoredFixtureTest, ParkRecordsAreWrittenAsBeforeAndReadBackBitForBit) {
  for (const auto& sample : park_test::GameDataSamples()) {
    SCOPED_TRACE(sample.name);
    const std::string stored = Fixture(sample.name);
    EXPECT_EQ(Write(sample.data), stored);
    const GameData back = Read<GameData>(stored);
    ExpectSameAmount(back.money, sample.data.money, "money");
    ExpectSameLevelRecords(back.botDatas, sample.data.botDatas, "botDatas");
    ExpectSameLevelRecords(back.slotDatas, sample.data.slotDatas, "slotDatas");
    // Writing the record that was read also covers fields not compared one by one above: a value
    // dropped on reading would change this text.
    EXPECT_EQ(Write(back), stored);
  }
}

TEST(StoredFixtureTest, AchievementRecordsAreWrittenAsBeforeAndReadBack) {
  for (const auto& sample : park_test::QuestSamples()) {
    SCOPED_TRACE(sample.name);
    const std::string stored = Fixture(sample.name);
    EXPECT_EQ(Write(sample.progress), stored);
    const QuestProgress back = Read<QuestProgress>(stored);
    // Progress and Level are compared directly, without the key and bit check that amounts need.
    EXPECT_EQ(back.Progress, sample.progress.Progress);
    EXPECT_EQ(back.Level, sample.progress.Level);
  }
}

}  // namespace
