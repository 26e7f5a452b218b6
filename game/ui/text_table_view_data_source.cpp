/*
 * Answers a table's questions about counts, sizes and cells from the texts in `sections`. The
 * section count has to be asked first, because that call runs Refresh, which may refill the list;
 * the other methods read what it left. Headers and rows come from one shared path that takes a
 * reusable cell from the table, or else copies the template, and then writes the text.
 */
#include "game/ui/text_table_view_data_source.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/scroll_area.hpp"
#include "game/ui/table_view.hpp"
#include "game/ui/table_view_cell.hpp"

namespace park {

namespace {

// Measures the template rather than the finished cell, so the length does not depend on the text.
// A template of 300 by 40 gives 40 in a vertical table and 300 otherwise; without a template or
// box it is 0.
float SizeAlong(TableView& table, TableViewCell* templ) {
  engine::RectLayout* box = templ ? templ->Rect() : nullptr;
  if (!box) return 0;
  return table.direction == TableView::Direction::Verical ? box->size().y : box->size().x;
}

TableViewCell* Produce(TableView& table, TableViewCell* templ, const std::string& text, const std::string& name) {
  if (!templ) return nullptr;
  // A template without an identifier never asks the table for a spare, so each of its cells is a
  // new copy.
  TableViewCell* cell = templ->reuseIdentifier.empty() ? nullptr : table.GetReusableCell(templ->reuseIdentifier);
  if (!cell) {
    engine::ScrollArea* area = table.ScrollRect();
    engine::RectLayout* content = area ? area->content.Get() : nullptr;
    engine::SceneObject* copy =
        table.scene()->Instantiate(*templ->sceneObject(), content ? content->transform() : table.transform());
    if (!copy) return nullptr;
    // The copy has to show even when the template itself is kept inactive.
    copy->SetActive(true);
    cell = copy->GetComponent<TableViewCell>();
    if (!cell) return nullptr;
  }
  // A reused cell still carries the name and text of its former place, so both are set on either
  // path.
  cell->sceneObject()->name = name;
  if (engine::Label* label = cell->sceneObject()->GetComponentInChildren<engine::Label>()) label->SetText(text);
  return cell;
}

}  // namespace

void TextTableViewDataSource::Section::Describe(engine::Fields& f) {
  f("title", title);
  f("lines", lines);
}

void TextTableViewDataSource::Describe(engine::Fields& f) {
  f("headerTemplate", headerTemplate);
  f("cellTemplate", cellTemplate);
  f("spacing", spacing);
  f("sections", sections);
}

const TextTableViewDataSource::Section* TextTableViewDataSource::At(std::int32_t section) const {
  if (section < 0 || section >= static_cast<std::int32_t>(sections.size())) return nullptr;
  return &sections[static_cast<std::size_t>(section)];
}

std::int32_t TextTableViewDataSource::GetNumberOfSections(TableView&) {
  Refresh();
  return static_cast<std::int32_t>(sections.size());
}

std::int32_t TextTableViewDataSource::GetNumberOfRows(TableView&, std::int32_t section) {
  const Section* s = At(section);
  return s ? static_cast<std::int32_t>(s->lines.size()) : 0;
}

float TextTableViewDataSource::GetHeaderHeight(TableView& tableView, std::int32_t section) {
  const Section* s = At(section);
  // The same title test as in GetSectionHeader: an untitled section takes up no header room and
  // gets no header cell.
  return s && !s->title.empty() ? SizeAlong(tableView, headerTemplate.Get()) : 0;
}

float TextTableViewDataSource::GetRowHeight(TableView& tableView, std::int32_t, std::int32_t) {
  return SizeAlong(tableView, cellTemplate.Get());
}

float TextTableViewDataSource::GetRowSpacing(TableView&, std::int32_t) { return spacing; }

TableViewCell* TextTableViewDataSource::GetSectionHeader(TableView& tableView, std::int32_t section) {
  const Section* s = At(section);
  if (!s || s->title.empty()) return nullptr;
  return Produce(tableView, headerTemplate.Get(), s->title, "Header " + std::to_string(section));
}

TableViewCell* TextTableViewDataSource::GetCell(TableView& tableView, std::int32_t section, std::int32_t row) {
  const Section* s = At(section);
  if (!s || row < 0 || row >= static_cast<std::int32_t>(s->lines.size())) return nullptr;
  // Both numbers count from zero: the third row of the first section is named "Content 0:2".
  return Produce(tableView, cellTemplate.Get(), s->lines[static_cast<std::size_t>(row)],
                 "Content " + std::to_string(section) + ":" + std::to_string(row));
}

JP_REGISTER_COMPONENT(TextTableViewDataSource);

}  // namespace park
