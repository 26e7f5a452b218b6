#include "game/ui/rate_me_popup.hpp"

#include "engine/platform/app_settings.hpp"
#include "engine/platform/platform.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void RateMePopup::Rate() {
  // The address is built from validated content settings: host, path and identifier only.
  engine::Platform::OpenUrl(engine::AppSettings::Current()->StoreWebAddress());
  OnCloseButtonClicked();
}

void RateMePopup::Describe(engine::Fields& f) {
  MonoFrame::Describe(f);
  f.Action("Rate", &RateMePopup::Rate);
}

JP_REGISTER_COMPONENT(RateMePopup);

}  // namespace park
