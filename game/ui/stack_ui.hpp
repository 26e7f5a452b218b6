#pragma once
#include <any>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"
#include "game/ui/i_frame.hpp"
#include "game/ui/i_frame_listener.hpp"
#include "game/ui/interface_ref.hpp"

namespace park {

// The stack of open frames. Opening one may dismiss or pause the frame on top; a frame that is
// dismissed leaves the stack wherever it stands, and the new top comes back. The back action
// (Escape, the system back button) closes the newest popup open, a frame or a scene popup, or
// opens the settings when none is open.
class StackUI : public engine::Component, public IFrameListener {
  JP_COMPONENT(StackUI)
 public:
  // Where popup templates live: "<templateFolder>/<Type>/<Type>.json" under content/.
  std::string templateFolder = "templates/ui";
  // With nothing open, the back action opens the settings panel.
  bool backOpensSettings = true;

  static StackUI* Instance();

  // Bottom first; frames destroyed behind the stack's back are dropped.
  std::vector<IFrame*> GetFrames();
  IFrame* Current();

  // The template's content path for a frame type.
  std::string TemplatePath(const std::string& typeName) const;
  // Copies the frame type's template under this object and shows it; null (logged) when the
  // template is missing or holds no such frame.
  template <class T>
  T* Show(const std::any& data = {}, bool dismissCurrent = false, bool pauseCurrent = false);
  void Show(IFrame* frame, const std::any& data = {}, bool dismissCurrent = false, bool pauseCurrent = false);
  // Dismisses the top frame, if any.
  void Pop();
  // Dismisses every frame without resuming any.
  void DismissAllFrames();

  // The back action, as Escape triggers it.
  void Back();
  // A clock that counts popup openings, frames and scene popups alike, so the back action can
  // tell which opened last.
  static std::uint64_t NextOpenStamp() { return ++openStamp_; }
  // The same for a frame type named at run time (content): the template's component of that
  // type must be a frame.
  IFrame* ShowNamed(const std::string& typeName, const std::any& data = {}, bool dismissCurrent = false,
                    bool pauseCurrent = false);
  // For buttons: the settings panel (unless it is on top already), and the rating popup over the
  // current frame, which waits paused.
  void OpenSettings();
  void OpenRateMe();

  void OnShown(IFrame* frame) override;
  void OnDismissed(IFrame* frame) override;
  void OnPaused(IFrame* frame) override;
  void OnResumed(IFrame* frame) override;

  void Describe(engine::Fields& f) override;
  void OnFrame() override;

 private:
  void Prune();
  engine::SceneObject* CopyTemplate(const std::string& typeName);
  std::vector<InterfaceRef<IFrame>> frames;
  // When each frame on the stack was last shown.
  std::unordered_map<const IFrame*, std::uint64_t> shownAt_;
  inline static engine::Ref<StackUI> instance;
  inline static std::uint64_t openStamp_ = 0;
};

template <class T>
T* StackUI::Show(const std::any& data, bool dismissCurrent, bool pauseCurrent) {
  engine::SceneObject* copy = CopyTemplate(T::StaticTypeName);
  if (!copy) return nullptr;
  T* frame = copy->GetComponent<T>();
  if (!frame) {
    engine::Log::Error(TemplatePath(T::StaticTypeName) + " holds no " + T::StaticTypeName + "!");
    if (engine::Scene* s = scene()) s->Destroy(copy);
    return nullptr;
  }
  Show(static_cast<IFrame*>(frame), data, dismissCurrent, pauseCurrent);
  return frame;
}

}  // namespace park
