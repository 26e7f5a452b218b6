#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/asset.hpp"
#include "game/meta/quest_info.hpp"
#include "game/meta/quest_name.hpp"
#include "game/meta/quest_progress.hpp"

namespace engine {
class Sprite;
}

namespace park {

// A levelled achievement: each level needs a progress count and grants rewards. Progress and
// level are stored under "Achievement_<Name>".
class QuestData : public engine::Asset {
  JP_ASSET(QuestData)
 public:
  std::shared_ptr<engine::Sprite> Icon;
  QuestName Name = QuestName::New_Adventure_Begins;
  // Reports add up; otherwise the highest report is kept.
  bool IsAdd = false;
  std::vector<QuestInfo> Info;
  // Called after every progress report; may be empty.
  std::function<void()> OnProgressChanged;

  std::string Key() const;
  // The stored record; a first read stores a new one (progress 0, level 1).
  park::QuestProgress QuestProgress() const;
  std::int32_t Progress() const;
  std::int32_t Level() const;
  // Every level passed.
  bool Done() const;
  // The current level's need is met; false when there is no current level.
  bool CanClaim() const;
  void AddProgress(std::int32_t number);
  void ResetProgress();
  void UpLevel();
  // Grants the current level's rewards; nothing when there is no current level.
  void GetReward(float multi);
  virtual void UpdateProgress() {}

  void Describe(engine::Fields& f) override;

 private:
  void SetProgress(std::int32_t value);
  void SetLevel(std::int32_t value);
  // The current level's record, or null when the level names none.
  const QuestInfo* CurrentInfo() const;
};

}  // namespace park
