#pragma once
#include <cstdint>

#include "engine/scene/component.hpp"

namespace park {

class TableView;
class TableViewCell;

// Where a table view's counts, sizes and cells come from. Sizes run along the scroll axis.
class AbstractTableViewDataSource : public engine::Component {
 public:
  virtual std::int32_t GetNumberOfSections(TableView& tableView) = 0;
  virtual std::int32_t GetNumberOfRows(TableView& tableView, std::int32_t section) = 0;
  virtual float GetHeaderHeight(TableView& tableView, std::int32_t section) = 0;
  virtual float GetRowHeight(TableView& tableView, std::int32_t section, std::int32_t row) = 0;
  virtual float GetRowSpacing(TableView& tableView, std::int32_t section) = 0;
  // Null: the section has no header.
  virtual TableViewCell* GetSectionHeader(TableView& tableView, std::int32_t section) = 0;
  // Must give a cell; a missing one is logged and its row left empty.
  virtual TableViewCell* GetCell(TableView& tableView, std::int32_t section, std::int32_t row) = 0;
};

}  // namespace park
