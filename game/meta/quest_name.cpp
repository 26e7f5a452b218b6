/*
 * Turns an achievement's enumerator into its text through a switch built by a local macro.
 * QuestData puts that text into its storage key, so renaming an enumerator makes its old record
 * unreachable.
 */
#include "game/meta/quest_name.hpp"

namespace park {

std::string QuestNameText(QuestName name) {
  switch (name) {
// The # operator turns the argument into a string, so the case label and its text cannot drift
// apart. A new enumerator needs its own line in this list, or it falls through to the number.
#define JP_QUEST_NAME(n) \
  case QuestName::n:     \
    return #n;
    JP_QUEST_NAME(New_Adventure_Begins)
    JP_QUEST_NAME(Never_Play_Alone)
    JP_QUEST_NAME(Strength_In_Numbers)
    JP_QUEST_NAME(Power_Overwhelming)
    JP_QUEST_NAME(Greed_Is_Good)
    JP_QUEST_NAME(The_Collector)
    JP_QUEST_NAME(Mighty_Fighters)
    JP_QUEST_NAME(Barbarian)
    JP_QUEST_NAME(D_Rank)
    JP_QUEST_NAME(C_Rank)
    JP_QUEST_NAME(B_Rank)
    JP_QUEST_NAME(A_Rank)
    JP_QUEST_NAME(S_Rank)
    JP_QUEST_NAME(Boss_Rush)
    JP_QUEST_NAME(Epic_Crusaders)
    JP_QUEST_NAME(New_Skill_Learnt)
    JP_QUEST_NAME(Fish_Hoarder)
    JP_QUEST_NAME(Treasure_Hunter)
    JP_QUEST_NAME(High_Score)
    JP_QUEST_NAME(Elite_Force)
    JP_QUEST_NAME(Rush_Hour)
    JP_QUEST_NAME(Total_Domination)
    JP_QUEST_NAME(HERO_UpgradeLevel_1)
    JP_QUEST_NAME(HERO_UgradeSkill_1)
    JP_QUEST_NAME(HERO_UgradeSkill_2)
    JP_QUEST_NAME(HERO_Skin)
    JP_QUEST_NAME(HERO_UpgradeLevel_2)
    JP_QUEST_NAME(ALLIES_Mana)
    JP_QUEST_NAME(ALLIES_UpgradeLevel)
    JP_QUEST_NAME(ALLIES_Rank)
    JP_QUEST_NAME(ALLIES_ADD)
    JP_QUEST_NAME(COMBAT_Participation)
    JP_QUEST_NAME(COMBAT_Complete)
    JP_QUEST_NAME(COMBAT_SingleBattle)
    JP_QUEST_NAME(COMBAT_Synchronized)
    JP_QUEST_NAME(COMBAT_KillBoss)
    JP_QUEST_NAME(Other_Login)
    JP_QUEST_NAME(Other_Gem)
    JP_QUEST_NAME(Other_Safe)
    JP_QUEST_NAME(COMBAT_TEMP)
#undef JP_QUEST_NAME
  }
  // Reached when no case matches: a value cast from 50 gives "50".
  return std::to_string(static_cast<std::int32_t>(name));
}

}  // namespace park
