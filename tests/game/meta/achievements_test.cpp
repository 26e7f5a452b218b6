/*
 * Checks an achievement quest from reported progress through claiming to the next level, along
 * with its stored record. The fixture's two levels write each granted multiplier into one shared
 * vector, and a callback counts progress notifications, so payouts and notifications can be
 * checked directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/quest_data.hpp"
#include "game/meta/reward_info.hpp"

namespace {

// A reward that counts how often, and with which multiplier, it was granted.
class CountingReward : public park::RewardInfo {
  JP_ASSET(CountingReward)
 public:
  // Borrowed from the fixture; it must be set before GetReward, which writes through it.
  std::vector<float>* granted = nullptr;
  void GetReward(float multi) override { granted->push_back(multi); }
};

struct AchievementTest : ::testing::Test {
  engine::App app;
  std::vector<float> granted;
  park::QuestData quest;
  int changes = 0;

  AchievementTest() {
    quest.Name = park::QuestName::Greed_Is_Good;
    // Level numbers start at 1: level 1 needs 10, level 2 needs 50, and level 3 means done.
    for (int needed : {10, 50}) {
      park::QuestInfo level;
      level.Needed = needed;
      auto reward = std::make_shared<CountingReward>();
      reward->granted = &granted;
      level.RewardInfo.push_back(reward);
      quest.Info.push_back(level);
    }
    quest.OnProgressChanged = [this] { changes++; };
  }
};

TEST_F(AchievementTest, AFirstReadStoresANewRecordUnderTheNamedKey) {
  EXPECT_EQ(quest.Key(), "Achievement_Greed_Is_Good");
  // Has to come before Progress(), because the first read writes the record.
  EXPECT_FALSE(park::PrefStore::HasKey("Achievement_Greed_Is_Good"));
  EXPECT_EQ(quest.Progress(), 0);
  EXPECT_EQ(quest.Level(), 1);
  EXPECT_EQ(park::PrefStore::GetString("Achievement_Greed_Is_Good"), R"({"Progress":0,"Level":1})");
}

TEST_F(AchievementTest, ProgressKeepsTheHighestReportOrAddsUp) {
  quest.AddProgress(5);
  quest.AddProgress(3);
  EXPECT_EQ(quest.Progress(), 5);
  EXPECT_EQ(changes, 2);  // told even when nothing changed

  quest.IsAdd = true;
  // 5 + 3 + 2 = 10, exactly level 1's target, so reaching it is enough to claim.
  quest.AddProgress(3);
  quest.AddProgress(2);
  EXPECT_EQ(quest.Progress(), 10);
  EXPECT_TRUE(quest.CanClaim());
  quest.GetReward(2.0f);
  EXPECT_EQ(granted, (std::vector<float>{2.0f}));

  quest.UpLevel();
  EXPECT_EQ(quest.Level(), 2);
  EXPECT_EQ(quest.Progress(), 10);
  EXPECT_FALSE(quest.CanClaim());

  quest.ResetProgress();
  EXPECT_EQ(quest.Level(), 1);
  EXPECT_EQ(quest.Progress(), 0);
}

TEST_F(AchievementTest, AFinishedAchievementTakesNoProgressAndGrantsNothing) {
  quest.IsAdd = true;
  // 60 covers both targets; the two raises send no notification, so changes stays at 1.
  quest.AddProgress(60);
  quest.UpLevel();
  quest.UpLevel();
  EXPECT_EQ(quest.Level(), 3);
  EXPECT_TRUE(quest.Done());
  quest.AddProgress(5);
  EXPECT_EQ(quest.Progress(), 60);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(quest.CanClaim());
  quest.GetReward(1.0f);
  EXPECT_TRUE(granted.empty());
}

TEST_F(AchievementTest, AStoredLevelBelowOneNamesNoLevel) {
  // 100 would meet either target, so only the level of 0 can block the claim.
  park::PrefStore::SetString(quest.Key(), R"({"Progress":100,"Level":0})");
  EXPECT_FALSE(quest.Done());
  EXPECT_FALSE(quest.CanClaim());
  quest.GetReward(1.0f);
  EXPECT_TRUE(granted.empty());
}

}  // namespace
