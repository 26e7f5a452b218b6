#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/component.hpp"

namespace engine {
class RectLayout;
}

namespace park {

// One row (or section header, row -1) of a table view.
class TableViewCell : public engine::Component {
  JP_COMPONENT(TableViewCell)
 public:
  // The kind of cell, for reuse; empty: never parked for reuse.
  std::string reuseIdentifier;

  void SetIndex(std::int32_t section, std::int32_t row) {
    section_ = section;
    row_ = row;
  }
  std::int32_t Section() const { return section_; }
  std::int32_t Row() const { return row_; }
  // The cell's layout box (looked up on its object when missing).
  engine::RectLayout* Rect();

  void Describe(engine::Fields& f) override;
  void OnWake() override;

 private:
  engine::Ref<engine::RectLayout> rect;
  std::int32_t section_ = 0;
  std::int32_t row_ = 0;
};

}  // namespace park
