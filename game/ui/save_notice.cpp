/*
 * Polls the preference store every frame and shows a warning object while saves are failing, with
 * the reason in its text. Refresh touches the label and the object only when the state or the
 * reason has changed.
 */
#include "game/ui/save_notice.hpp"

#include "engine/app/app.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/store/preference_store.hpp"
#include "engine/ui/label.hpp"

namespace park {

JP_REGISTER_COMPONENT(SaveNotice);

void SaveNotice::Describe(engine::Fields& f) {
  f("notice", notice);
  f("text", text);
  f("message", message);
}

std::string SaveNotice::Text(const std::string& reason) const {
  // With the default message, the reason "disk full" reads "Progress is not being saved: disk
  // full".
  return reason.empty() ? message : message + ": " + reason;
}

void SaveNotice::OnStart() {
  shown_ = !engine::App::Current().prefs().SaveFailing();  // forces the first refresh
  Refresh();
}

void SaveNotice::OnFrame() { Refresh(); }

void SaveNotice::Refresh() {
  const engine::PreferenceStore& prefs = engine::App::Current().prefs();
  const bool failing = prefs.SaveFailing();
  // The reason is compared only while saves fail, so a new reason rewrites the text even though
  // the notice is already up.
  if (failing == shown_ && (!failing || prefs.SaveError() == shownReason_)) return;
  shown_ = failing;
  shownReason_ = failing ? prefs.SaveError() : std::string();
  if (engine::Label* label = text.Get(); label && failing) label->SetText(Text(shownReason_));
  if (engine::SceneObject* o = notice.Get()) o->SetActive(failing);
}

}  // namespace park
