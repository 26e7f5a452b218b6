/*
 * A MonoFrame under its own component type, adding no fields.
 */
#pragma once
#include "game/ui/mono_frame.hpp"

namespace park {

class WinUI : public MonoFrame {
  JP_COMPONENT(WinUI)
 public:
  void Describe(engine::Fields& f) override { MonoFrame::Describe(f); }
};

}  // namespace park
