/*
 * Keeps the open frames in a vector whose back is the frame on top, and sends the back action to
 * whichever popup opened last. A frame comes from the caller or from a template copied under this
 * object; both ways end in the pointer overload of Show, which settles the fate of the old top,
 * then pushes and stamps the new frame. OnDismissed takes a frame out and resumes the new top.
 * References to destroyed frames are pruned before the top is read.
 */
#include "game/ui/stack_ui.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "game/ui/rate_me_popup.hpp"
#include "game/ui/scene_popup.hpp"
#include "game/ui/setting_ui.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

StackUI* StackUI::Instance() {
  // The scene is searched only while the cached reference is empty; with no current app the answer
  // is null and a later call tries again.
  if (!instance) {
    if (!engine::App::HasCurrent()) return nullptr;
    instance = engine::App::Current().scene().FindObjectOfType<StackUI>();
  }
  return instance.Get();
}

void StackUI::Prune() {
  std::erase_if(frames, [](const InterfaceRef<IFrame>& f) { return !f; });
}

std::vector<IFrame*> StackUI::GetFrames() {
  Prune();
  std::vector<IFrame*> out;
  out.reserve(frames.size());
  for (auto& f : frames) out.push_back(f.Get());
  return out;
}

IFrame* StackUI::Current() {
  Prune();
  return frames.empty() ? nullptr : frames.back().Get();
}

std::string StackUI::TemplatePath(const std::string& typeName) const {
  std::string path = templateFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + typeName + "/" + typeName + ".json";
}

engine::SceneObject* StackUI::CopyTemplate(const std::string& typeName) {
  const std::string path = TemplatePath(typeName);
  std::string err;
  engine::SceneObject* templ = engine::Resources::LoadTemplate(path, &err);
  if (!templ) {
    engine::Log::Error(path + " not found!");
    return nullptr;
  }
  engine::Scene* s = scene();
  return s ? s->Instantiate(*templ, transform()) : nullptr;
}

void StackUI::Show(IFrame* frame, const std::any& data, bool dismissCurrent, bool pauseCurrent) {
  if (!frame) {
    engine::Log::Warning("StackUI.Show: no frame");
    return;
  }
  // Showing the frame that is already on top skips this block, so it is neither dismissed nor
  // paused first. With both flags set, dismissing wins.
  if (IFrame* current = Current(); current && current != frame) {
    if (dismissCurrent) {
      // The entry, the stamp and the listener go before Dismiss, so this dismissal does not reach
      // OnDismissed and resume the frame below just as a new one covers it.
      frames.pop_back();
      shownAt_.erase(current);
      current->SetListener(nullptr);
      current->Dismiss();
    } else if (pauseCurrent) {
      current->Pause();
    }
  }
  // A frame already on the stack moves to the top rather than standing twice.
  std::erase_if(frames, [frame](const InterfaceRef<IFrame>& f) { return f.Raw() == frame; });
  frames.emplace_back(frame);
  // A frame shown again gets a fresh stamp, so Back treats it as newly opened.
  shownAt_[frame] = NextOpenStamp();
  frame->SetListener(this);
  frame->Show(data);
}

IFrame* StackUI::ShowNamed(const std::string& typeName, const std::any& data, bool dismissCurrent, bool pauseCurrent) {
  engine::SceneObject* copy = CopyTemplate(typeName);
  if (!copy) return nullptr;
  IFrame* frame = nullptr;
  for (const auto& c : copy->components())
    if (c->IsAlive() && typeName == c->TypeName()) frame = dynamic_cast<IFrame*>(c.get());
  if (!frame) {
    engine::Log::Error(TemplatePath(typeName) + " holds no frame " + typeName + "!");
    // The copy is already in the scene, so it is destroyed here rather than left without a frame
    // to manage it.
    if (engine::Scene* s = scene()) s->Destroy(copy);
    return nullptr;
  }
  Show(frame, data, dismissCurrent, pauseCurrent);
  return frame;
}

void StackUI::Pop() {
  // The entry is not removed here; that happens in OnDismissed, which also resumes the next frame.
  if (IFrame* current = Current()) current->Dismiss();
}

void StackUI::DismissAllFrames() {
  // Bounded by the frames held now: a frame whose dismissal opens another cannot keep it going.
  std::size_t budget = frames.size();
  while (!frames.empty() && budget-- > 0) {
    InterfaceRef<IFrame> top = frames.back();
    frames.pop_back();
    shownAt_.erase(top.Raw());
    if (IFrame* f = top.Get()) {
      // With the listener cleared, OnDismissed is not called back and no frame below gets resumed.
      f->SetListener(nullptr);
      f->Dismiss();
    }
  }
}

void StackUI::OnDismissed(IFrame* frame) {
  if (!frame) return;
  frame->SetListener(nullptr);
  std::erase_if(frames, [frame](const InterfaceRef<IFrame>& f) { return f.Raw() == frame; });
  shownAt_.erase(frame);
  if (IFrame* current = Current()) current->Resume();
}

void StackUI::OnShown(IFrame*) {}
void StackUI::OnPaused(IFrame*) {}
void StackUI::OnResumed(IFrame*) {}

void StackUI::Back() {
  IFrame* top = Current();
  engine::Scene* s = scene();
  if (ScenePopup* popup = s ? ScenePopup::Newest(*s) : nullptr) {
    auto it = top ? shownAt_.find(top) : shownAt_.end();
    // Stamps start at 1, so 0 ranks below every stamped opening. With the frame at 4 and the popup
    // at 5 the popup closes; with the frame at 6 the frame is popped instead.
    const std::uint64_t topAt = it == shownAt_.end() ? 0 : it->second;
    if (!top || popup->OpenedAt() > topAt) {
      popup->Close();
      return;
    }
  }
  if (top) {
    Pop();
    return;
  }
  if (backOpensSettings) OpenSettings();
}

void StackUI::OpenSettings() {
  if (dynamic_cast<SettingUI*>(Current())) return;
  Show<SettingUI>();
}

// The flags keep the current frame on the stack but paused, so OnDismissed can resume it when the
// popup goes.
void StackUI::OpenRateMe() { Show<RateMePopup>({}, false, true); }

void StackUI::OnFrame() {
  if (!engine::App::HasCurrent()) return;
  if (engine::App::Current().input().BackPressed()) Back();
}

void StackUI::Describe(engine::Fields& f) {
  f("templateFolder", templateFolder);
  f("backOpensSettings", backOpensSettings);
  f.Action("Pop", &StackUI::Pop);
  f.Action("DismissAllFrames", &StackUI::DismissAllFrames);
  f.Action("Back", &StackUI::Back);
  f.Action("OpenSettings", &StackUI::OpenSettings);
  f.Action("OpenRateMe", &StackUI::OpenRateMe);
}

JP_REGISTER_COMPONENT(StackUI);

}  // namespace park
