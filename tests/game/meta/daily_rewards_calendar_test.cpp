// The asset-driven calendar: day count since the first day, one claim per reward on its own day,
// the start-over, and the list view with its countdown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "game/meta/coin_daily_reward.hpp"
#include "game/meta/daily_reward_item.hpp"
#include "game/meta/daily_reward_view.hpp"
#include "game/meta/daily_rewards.hpp"
#include "tests/game/meta/meta_fixture.hpp"

namespace meta_test {
namespace {

using park::DailyRewards;

// Make has to come after Start: Start resets the process state, and that clears the DailyRewards
// instance which Make installs. The shared pointer keeps the calendar reachable, so a test can
// move the clock and call Initialize on the same object again.
struct CalendarTest : MetaTest {
  std::shared_ptr<DailyRewards> calendar;

  void Make(int rewards) {
    calendar = std::make_shared<DailyRewards>();
    for (int i = 0; i < rewards; ++i) {
      auto reward = std::make_shared<park::CoinDailyReward>();
      // The amounts rise with the index, so three rewards hold 100, 200 and 300 coins.
      reward->coin = 100 * (i + 1);
      calendar->dailyRewards.push_back(reward);
    }
    DailyRewards::SetInstance(calendar);
  }
  // The index counts days from zero and is not checked, so it must stay below the number given to
  // Make.
  park::DailyReward& At(int i) { return *calendar->dailyRewards[static_cast<std::size_t>(i)]; }
};

TEST_F(CalendarTest, ThreeRewardsOneADayThenTheCalendarStartsOver) {
  SetDate(2026, 3, 17, 9);
  Start();
  Make(3);
  calendar->Initialize();
  EXPECT_EQ(store().GetString(DailyRewards::kFirstDayKey), "2026-03-17T09:00:00.0000000+00:00");
  EXPECT_EQ(calendar->DayOffset(), 0);
  EXPECT_TRUE(At(0).Active());
  EXPECT_FALSE(At(1).Active());
  EXPECT_FALSE(At(2).Active());
  // At the very moment of the first day a whole day is left, which prints with a day part. With
  // one hour left the same value prints as 01:00:00.
  EXPECT_EQ(calendar->TimeOffset().ToString(), "1.00:00:00");

  engine::LogCapture log;
  At(1).Get();  // not its day
  // Get on a reward whose day has not come changes nothing and raises no error.
  EXPECT_FALSE(At(1).GotReward());
  At(0).Get();
  EXPECT_TRUE(At(0).GotReward());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Got ok"));
  EXPECT_EQ(store().GetInt("DAILY_REWARD0"), 1);
  // Active means claimable now, so a claim ends it although the day is still running.
  EXPECT_FALSE(At(0).Active());

  SetDate(2026, 3, 18, 8);  // 23 hours later: still day 0
  EXPECT_EQ(calendar->DayOffset(), 0);
  EXPECT_EQ(calendar->TimeOffset().ToString(), "01:00:00");
  // Days run from the hour of the first start, not from midnight. The first day was stored at
  // 09:00, so 09:00 on the 18th is exactly 24 hours later and the count becomes 1.
  SetDate(2026, 3, 18, 9);
  EXPECT_EQ(calendar->DayOffset(), 1);
  EXPECT_TRUE(At(1).Active());
  calendar->Initialize();  // offset 1 of 3: kept
  EXPECT_TRUE(At(0).GotReward());

  // From 09:00 on the 17th to 12:00 on the 19th is 51 hours, which holds two whole days. Offset 2
  // is the last index of three rewards.
  SetDate(2026, 3, 19, 12);
  EXPECT_EQ(calendar->DayOffset(), 2);
  calendar->Initialize();  // the count reached the last reward: start over from now
  EXPECT_FALSE(At(0).GotReward());
  EXPECT_FALSE(store().HasKey(DailyRewards::kFirstDayKey));
  EXPECT_EQ(calendar->DayOffset(), 0);
  // The start-over only removed the stored day and the claims. It takes this second call to write
  // a new first day, which is the current time.
  calendar->Initialize();
  EXPECT_EQ(store().GetString(DailyRewards::kFirstDayKey), "2026-03-19T12:00:00.0000000+00:00");
}

TEST_F(CalendarTest, AFirstDayThatIsNotADateCountsFromNow) {
  // The second text has the shape of a date but names month 13, so a check of the shape alone
  // would let it through.
  for (const char* text : {"yesterday", "2026-13-01T00:00:00.0000000+00:00", ""}) {
    SCOPED_TRACE(text);
    Start();
    store().SetString(DailyRewards::kFirstDayKey, text);
    Make(5);
    engine::LogCapture log;
    calendar->Initialize();
    EXPECT_EQ(calendar->DayOffset(), 0);
    EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "FIRST_DAY"), std::string(text) != "");
    EXPECT_EQ(store().GetString(DailyRewards::kFirstDayKey), engine::Clock::Now().ToString());
  }
}

TEST_F(CalendarTest, TheViewListsTheRewardsAndRedMarksTodaysClaim) {
  SetDate(2026, 3, 17, 9);
  Start();
  Make(3);
  calendar->Initialize();
  // One hour into day 1, so reward 1 is the claimable one and the countdown further down has 23
  // hours left.
  SetDate(2026, 3, 18, 10);  // day 1

  engine::Scene& s = scene();
  // The template is built in the template store and not in the scene, so it is never counted among
  // the list's own items.
  engine::SceneObject* templ = engine::Resources::TemplateStore().CreateObject("RewardItem");
  auto* itemTemplate = templ->AddComponent<park::DailyRewardItem>();
  itemTemplate->text = Add<engine::Label>(engine::Resources::TemplateStore(), "Number", &templ->transform());
  itemTemplate->image = templ->AddComponent<engine::Image>();

  engine::SceneObject* list = s.CreateObject("List");
  // The list is switched off while the view gets its fields, because enabling the view is what
  // builds the items. They exist right after SetActive(true), before a frame has run.
  list->SetActive(false);
  auto* view = list->AddComponent<park::DailyRewardView>();
  view->itemPrefab = templ;
  view->parent = &list->transform();
  view->text = Add<engine::Label>(s, "Countdown");
  list->SetActive(true);
  ASSERT_EQ(view->items.size(), 3u);
  auto item = [&](int i) { return static_cast<park::DailyRewardItem*>(view->items[static_cast<std::size_t>(i)].Get()); };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(item(i)->index, i);
    EXPECT_EQ(item(i)->text->text, std::to_string(i));
  }
  const engine::Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
  // Item 0 is unclaimed too, but its day has passed, so it stays white. Red needs both today's
  // index and an open claim.
  EXPECT_EQ(item(0)->image->color, white);
  EXPECT_EQ(item(1)->image->color, red);
  item(1)->Get();
  // The claim goes through the item, which recolours itself at once without waiting for a frame.
  EXPECT_EQ(item(1)->image->color, white);
  EXPECT_TRUE(At(1).GotReward());

  app->RunFrames(1);
  EXPECT_EQ(view->text->text, "23:00:00");

  // Enabled again: a fresh list.
  list->SetActive(false);
  list->SetActive(true);
  EXPECT_EQ(view->items.size(), 3u);
  // Counting the children as well shows that the old items left the scene. If the view had only
  // cleared its own list, there would be six.
  EXPECT_EQ(list->transform().children().size(), 3u);
}

}  // namespace
}  // namespace meta_test
