#pragma once
#include <string>
#include <vector>

#include "engine/reflect/asset.hpp"

namespace park {

// The tutorial's steps, in order. The tutorial ends after the last one.
class TrainingData : public engine::Asset {
  JP_ASSET(TrainingData)
 public:
  struct TrainingQuestData {
    std::string Description;
    void Describe(engine::Fields& f) { f("Description", Description); }
  };

  std::vector<TrainingQuestData> TrainingQuestDatas;

  void Describe(engine::Fields& f) override { f("TrainingQuestDatas", TrainingQuestDatas); }
};

}  // namespace park
