/*
 * Passes the record itself to the shared stored-form helpers, and returns the reader's result to
 * the caller.
 */
#include "game/meta/quest_progress.hpp"

#include "game/core/stored_form.hpp"

namespace park {

void QuestProgress::WriteJson(JsonWriter& w) const { WriteStored(*this, w); }

bool QuestProgress::ReadJson(const engine::Json& j, const std::string& path, std::vector<std::string>& problems) {
  return ReadStored(*this, j, path, problems);
}

}  // namespace park
