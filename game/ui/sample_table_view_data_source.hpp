#pragma once
#include <vector>

#include "game/ui/abstract_table_view_data_source.hpp"

namespace park {

// A data source built from content: one entry per section, each with a header template (may be
// missing), a cell template, a row count and a spacing. Cells are named "Content s:r", headers
// "Header s".
class SampleTableViewDataSource : public AbstractTableViewDataSource {
  JP_COMPONENT(SampleTableViewDataSource)
 public:
  struct Section {
    engine::Ref<TableViewCell> header;
    engine::Ref<TableViewCell> cell;
    std::int32_t rowCount = 0;
    float spacing = 0;
    void Describe(engine::Fields& f);
  };
  std::vector<Section> sections;

  std::int32_t GetNumberOfSections(TableView& tableView) override;
  std::int32_t GetNumberOfRows(TableView& tableView, std::int32_t section) override;
  float GetHeaderHeight(TableView& tableView, std::int32_t section) override;
  float GetRowHeight(TableView& tableView, std::int32_t section, std::int32_t row) override;
  float GetRowSpacing(TableView& tableView, std::int32_t section) override;
  TableViewCell* GetSectionHeader(TableView& tableView, std::int32_t section) override;
  TableViewCell* GetCell(TableView& tableView, std::int32_t section, std::int32_t row) override;

  void Describe(engine::Fields& f) override;

 protected:
  // The template's size along the table's scroll axis; 0 without one.
  static float SizeAlong(TableView& tableView, TableViewCell* templ);
  // A parked cell of the template's kind, or a fresh copy under the table's content.
  static TableViewCell* Produce(TableView& tableView, TableViewCell* templ);
  const Section* At(std::int32_t section) const;
};

}  // namespace park
