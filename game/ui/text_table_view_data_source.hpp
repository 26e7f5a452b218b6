#pragma once
#include <string>
#include <vector>

#include "game/ui/abstract_table_view_data_source.hpp"

namespace park {

// A table of texts in titled sections: each header and row is a copy of a template cell whose
// label shows the text. Headers and rows are reused by the templates' identifiers.
class TextTableViewDataSource : public AbstractTableViewDataSource {
  JP_COMPONENT(TextTableViewDataSource)
 public:
  struct Section {
    std::string title;
    std::vector<std::string> lines;
    void Describe(engine::Fields& f);
  };

  engine::Ref<TableViewCell> headerTemplate;  // no header when unset or a title is empty
  engine::Ref<TableViewCell> cellTemplate;
  float spacing = 8;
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
  // Called when a table starts laying itself out: data sources that show live values refill
  // `sections` here.
  virtual void Refresh() {}
  const Section* At(std::int32_t section) const;
};

}  // namespace park
