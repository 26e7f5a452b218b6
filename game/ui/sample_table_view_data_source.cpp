/*
 * Feeds a table from a list of sections set up in content. Queries about one section look it up
 * through At, which yields null for a bad index, so they answer 0 or null instead of failing.
 * Sizes are measured on the templates, while the cells handed out come from Produce, which prefers
 * a recycled cell to a new copy.
 */
#include "game/ui/sample_table_view_data_source.hpp"

#include <string>

#include "engine/scene/scene.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/scroll_area.hpp"
#include "game/ui/table_view.hpp"
#include "game/ui/table_view_cell.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void SampleTableViewDataSource::Section::Describe(engine::Fields& f) {
  f("header", header);
  f("cell", cell);
  f("rowCount", rowCount);
  f("spacing", spacing);
}

void SampleTableViewDataSource::Describe(engine::Fields& f) { f("sections", sections); }

// Checks the signed index before the cast to size_t, where -1 would turn into a huge value. The
// result points into the sections vector, so it must not be kept across a change to that vector.
const SampleTableViewDataSource::Section* SampleTableViewDataSource::At(std::int32_t section) const {
  if (section < 0 || section >= static_cast<std::int32_t>(sections.size())) return nullptr;
  return &sections[static_cast<std::size_t>(section)];
}

// Measures the template and not a produced cell, so rows of one section share one size. A template
// 300 wide and 80 high gives 80 in a vertical table and 300 otherwise.
float SampleTableViewDataSource::SizeAlong(TableView& tableView, TableViewCell* templ) {
  if (!templ) return 0;
  engine::RectLayout* box = templ->Rect();
  if (!box) return 0;
  const engine::Vec2 size = box->size();
  return tableView.direction == TableView::Direction::Verical ? size.y : size.x;
}

TableViewCell* SampleTableViewDataSource::Produce(TableView& tableView, TableViewCell* templ) {
  if (!templ) return nullptr;
  // A template without a reuse identifier is copied for each request, since there is no key to
  // find a parked cell by.
  if (!templ->reuseIdentifier.empty())
    if (TableViewCell* reused = tableView.GetReusableCell(templ->reuseIdentifier)) return reused;
  engine::ScrollArea* area = tableView.ScrollRect();
  engine::RectLayout* content = area ? area->content.Get() : nullptr;
  // The copy goes under the scroll area's content so that it moves with the scrolling; without an
  // area or content it goes under the table itself.
  engine::SceneObject* copy =
      tableView.scene()->Instantiate(*templ->sceneObject(), content ? content->transform() : tableView.transform());
  if (!copy) return nullptr;
  // The template may itself be inactive, so the copy is switched on explicitly.
  copy->SetActive(true);
  return copy->GetComponent<TableViewCell>();
}

std::int32_t SampleTableViewDataSource::GetNumberOfSections(TableView&) {
  return static_cast<std::int32_t>(sections.size());
}

std::int32_t SampleTableViewDataSource::GetNumberOfRows(TableView&, std::int32_t section) {
  const Section* s = At(section);
  return s ? s->rowCount : 0;
}

float SampleTableViewDataSource::GetHeaderHeight(TableView& tableView, std::int32_t section) {
  const Section* s = At(section);
  return s ? SizeAlong(tableView, s->header.Get()) : 0;
}

float SampleTableViewDataSource::GetRowHeight(TableView& tableView, std::int32_t section, std::int32_t) {
  const Section* s = At(section);
  return s ? SizeAlong(tableView, s->cell.Get()) : 0;
}

float SampleTableViewDataSource::GetRowSpacing(TableView&, std::int32_t section) {
  const Section* s = At(section);
  return s ? s->spacing : 0;
}

TableViewCell* SampleTableViewDataSource::GetSectionHeader(TableView& tableView, std::int32_t section) {
  const Section* s = At(section);
  if (!s) return nullptr;
  TableViewCell* cell = Produce(tableView, s->header.Get());
  if (cell) cell->sceneObject()->name = "Header " + std::to_string(section);
  return cell;
}

TableViewCell* SampleTableViewDataSource::GetCell(TableView& tableView, std::int32_t section, std::int32_t row) {
  const Section* s = At(section);
  if (!s) return nullptr;
  TableViewCell* cell = Produce(tableView, s->cell.Get());
  // Named on each request, because a reused cell still carries the name of its former row. Section
  // 1, row 4 gives "Content 1:4". The row affects only the name, as the section has a single cell
  // template.
  if (cell) cell->sceneObject()->name = "Content " + std::to_string(section) + ":" + std::to_string(row);
  return cell;
}

JP_REGISTER_COMPONENT(SampleTableViewDataSource);

}  // namespace park
