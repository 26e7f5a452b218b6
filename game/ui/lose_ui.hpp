/*
 * A popup that adds no behaviour to MonoFrame's.
 */
#pragma once
#include "game/ui/mono_frame.hpp"

namespace park {

class LoseUI : public MonoFrame {
  JP_COMPONENT(LoseUI)
 public:
  void Describe(engine::Fields& f) override { MonoFrame::Describe(f); }
};

}  // namespace park
