#include "game/meta/quest_progress.hpp"

#include "game/core/json_read.hpp"

namespace park {

void QuestProgress::WriteJson(JsonWriter& w) const {
  w.BeginObject();
  w.Key("Progress");
  w.Int(Progress);
  w.Key("Level");
  w.Int(Level);
  w.EndObject();
}

bool QuestProgress::ReadJson(const engine::Json& j, const std::string& path, std::vector<std::string>& problems) {
  if (!j.is_object()) return false;
  if (auto it = j.find("Progress"); it != j.end())
    if (!ReadInt32(*it, Progress)) problems.push_back(path + "Progress");
  if (auto it = j.find("Level"); it != j.end())
    if (!ReadInt32(*it, Level)) problems.push_back(path + "Level");
  return true;
}

}  // namespace park
