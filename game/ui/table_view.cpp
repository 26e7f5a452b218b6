/*
 * Lays out a sectioned list from the sizes its data source reports and keeps cells only for the
 * stretch in sight. ReloadData measures each section into tableSize, sizes the content box and
 * generates the first cells; from then on OnScroll compares the viewport's edges with that layout,
 * parks cells that left and generates those that entered. Offsets are distances from the content's
 * start along the scroll axis. A cell is addressed by section and row, with row -1 for the header,
 * and visibleCells stays in that order, which trimming from both ends relies on.
 */
#include "game/ui/table_view.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/scroll_area.hpp"
#include "game/ui/abstract_table_view_data_source.hpp"
#include "game/ui/table_view_cell.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

namespace {
constexpr const char* kContainerName = "Reusable Cells Container";
// Where parked cells wait, out of every view.
const engine::Vec2 kParked{-5000.0f, 5000.0f};
}  // namespace

// ---- SectionSize -------------------------------------------------------------------------------

TableView::SectionSize::SectionSize(AbstractTableViewDataSource& source, TableView& table, std::int32_t section,
                                    float offset) {
  // A negative row count is treated as an empty section.
  const std::int32_t n = std::max<std::int32_t>(0, source.GetNumberOfRows(table, section));
  const float header = source.GetHeaderHeight(table, section);
  const float spacing = source.GetRowSpacing(table, section);
  rows.assign(static_cast<std::size_t>(n) + 1, offset);
  // With offset 100, header 20, spacing 5 and two rows of 50, rows becomes {100, 120, 175} and
  // bottom 230. Spacing follows each row, the last one included.
  if (n >= 1) {
    rows[1] = offset + header;
    for (std::int32_t r = 1; r <= n - 1; ++r)
      rows[r + 1] = rows[r] + source.GetRowHeight(table, section, r - 1) + spacing;
    bottom = rows[n] + source.GetRowHeight(table, section, n - 1) + spacing;
  } else {
    // A section without rows still takes up its header and one spacing, so the next section starts
    // after both.
    bottom = offset + header + spacing;
  }
  hasHeader = header > 0;
}

std::int32_t TableView::SectionSize::RowAt(float offset) const {
  if (rows.empty() || offset < Top() || offset > Bottom()) return -2;
  std::int32_t found = 0;
  // The last start at or before the offset wins, and slot 0 is the header, hence the minus one.
  // With starts {100, 120, 175}, offset 110 gives -1, 130 gives row 0, and 172, in the spacing
  // after row 0, still gives row 0.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] <= offset) found = static_cast<std::int32_t>(i);
  return found - 1;
}

float TableView::SectionSize::Offset(std::int32_t i) const {
  if (rows.empty()) return bottom;
  // The index is a slot, not a row: 0 is the header and r + 1 is row r. Values out of range clamp
  // to the nearest slot.
  return rows[static_cast<std::size_t>(std::clamp<std::int32_t>(i, 0, static_cast<std::int32_t>(rows.size()) - 1))];
}

bool TableView::SectionSize::Next(std::int32_t& row) const {
  // A start of -2 is valid and steps onto the header, even in a section without rows; Generate
  // uses this to begin at a header.
  if (row < RowCount() - 1) {
    ++row;
    return true;
  }
  return false;
}

bool TableView::SectionSize::Prev(std::int32_t& row) const {
  // Stepping back ends on the header at -1. A start of RowCount() lands on the last row.
  if (row >= 0) {
    --row;
    return true;
  }
  return false;
}

// ---- TableSize ---------------------------------------------------------------------------------

bool TableView::TableSize::Empty() const {
  return std::all_of(sections.begin(), sections.end(), [](const SectionSize& s) { return s.Empty(); });
}

std::int32_t TableView::TableSize::SectionAt(float offset) const {
  if (sections.empty() || offset < 0 || offset > TotalHeight()) return -1;
  std::int32_t found = -1;
  // A border between two sections belongs to both, and the later one wins because the scan keeps
  // the last match.
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (sections[i].Top() <= offset) found = static_cast<std::int32_t>(i);
  return found;
}

bool TableView::TableSize::RowAt(float offset, std::int32_t& section, std::int32_t& row) const {
  section = SectionAt(offset);
  if (section < 0) {
    // On failure both outputs hold values that are no index, so the callers replace them before
    // using them.
    row = -2;
    return false;
  }
  row = sections[static_cast<std::size_t>(section)].RowAt(offset);
  return row >= -1;
}

float TableView::TableSize::Offset(std::int32_t section, std::int32_t i) const {
  if (sections.empty()) return 0;
  const auto s = static_cast<std::size_t>(std::clamp<std::int32_t>(section, 0, static_cast<std::int32_t>(sections.size()) - 1));
  return sections[s].Offset(i);
}

bool TableView::TableSize::Next(std::int32_t& section, std::int32_t& row, std::int32_t stopSection,
                                std::int32_t stopRow) const {
  if (section < 0 || section >= static_cast<std::int32_t>(sections.size())) return false;
  if (!sections[static_cast<std::size_t>(section)].Next(row)) {
    if (section + 1 >= static_cast<std::int32_t>(sections.size())) return false;
    ++section;
    // A new section is entered at its header slot whether or not it has a header; Generate passes
    // over the slot when the source returns none.
    row = -1;
  }
  // The stop index is inclusive. On false the position may already have moved past it, so it must
  // not be used as a cell.
  return IndexCompare(section, row, stopSection, stopRow) <= 0;
}

bool TableView::TableSize::Prev(std::int32_t& section, std::int32_t& row, std::int32_t stopSection,
                                std::int32_t stopRow) const {
  if (section < 0 || section >= static_cast<std::int32_t>(sections.size())) return false;
  if (!sections[static_cast<std::size_t>(section)].Prev(row)) {
    if (section == 0) return false;
    --section;
    // The previous section is entered at its last row, or at its header when it has no rows, as
    // RowCount() - 1 is then -1.
    row = sections[static_cast<std::size_t>(section)].RowCount() - 1;
  }
  return IndexCompare(section, row, stopSection, stopRow) >= 0;
}

bool TableView::TableSize::FindCellRange(float startOffset, float endOffset, std::int32_t& startSection,
                                         std::int32_t& startRow, std::int32_t& endSection, std::int32_t& endRow) const {
  if (endOffset < 0 || Empty() || startOffset > TotalHeight()) return false;
  // An edge outside the content has no cell under it, so the range falls back to the first header
  // or the last row. For a layout 230 long, a viewport from -30 to 370 covers the whole table.
  if (!RowAt(startOffset, startSection, startRow)) {
    startSection = 0;
    startRow = -1;
  }
  if (!RowAt(endOffset, endSection, endRow)) {
    endSection = static_cast<std::int32_t>(sections.size()) - 1;
    endRow = sections.back().RowCount() - 1;
  }
  return true;
}

// ---- TableView ---------------------------------------------------------------------------------

void TableView::Describe(engine::Fields& f) {
  f("direction", direction);
  f("datasource", datasource);
  f.Action("ReloadNoPurgeCache", &TableView::ReloadNoPurgeCache);
  f.Action("ReloadAndPurgeCache", &TableView::ReloadAndPurgeCache);
  f.Action("ScrollToBottom", &TableView::ScrollToBottom);
}

void TableView::OnWake() {
  scrollRect = GetComponent<engine::ScrollArea>();
  if (!scrollRect) engine::Log::Error("TableView on '" + sceneObject()->Path() + "' needs a ScrollArea on its object");
  engine::Transform* own = transform();
  // A child that already has this name is taken over, so a second container is not created beside
  // it.
  engine::Transform* existing = own->Find(kContainerName);
  engine::SceneObject* container = existing ? existing->sceneObject() : scene()->CreateObject(kContainerName, own);
  if (!container->GetComponent<engine::RectLayout>()) container->AddComponent<engine::RectLayout>();
  container->SetActive(false);
  reusableContainer = container;
}

void TableView::OnEnabled() {
  if (engine::ScrollArea* area = scrollRect.Get()) {
    // The listener holds a reference instead of the bare pointer, so a scroll event arriving after
    // the table is gone does nothing.
    engine::Ref<TableView> self(this);
    scrollListener_ = area->onValueChanged.Add([self] {
      if (TableView* t = self.Get()) t->OnScroll();
    });
  }
  // Each enable measures the table again but keeps the parked cells for reuse.
  ReloadData(false);
}

void TableView::OnDisabled() {
  if (engine::ScrollArea* area = scrollRect.Get())
    if (scrollListener_) area->onValueChanged.Remove(scrollListener_);
  // Zero stands for no subscription, which the check above relies on when disabling happens twice.
  scrollListener_ = 0;
}

engine::RectLayout* TableView::Content() const {
  engine::ScrollArea* area = scrollRect.Get();
  return area ? area->content.Get() : nullptr;
}

engine::RectLayout* TableView::Viewport() const {
  engine::ScrollArea* area = scrollRect.Get();
  return area ? area->ViewportRect() : nullptr;
}

std::int32_t TableView::NumberOfSections() {
  AbstractTableViewDataSource* source = datasource.Get();
  return source ? source->GetNumberOfSections(*this) : 0;
}

std::int32_t TableView::NumberOfRows(std::int32_t section) {
  AbstractTableViewDataSource* source = datasource.Get();
  return source ? source->GetNumberOfRows(*this, section) : 0;
}

float TableView::TopOffset() const {
  engine::RectLayout* content = Content();
  engine::RectLayout* view = Viewport();
  if (!content || !view) return 0;
  view->Apply();
  content->Apply();
  const auto corners = view->WorldCorners();  // lower-left, upper-left, upper-right, lower-right
  const engine::Rect c = content->rect();
  if (direction == Direction::Verical) {
    // The viewport corner is taken into the content's local space, where y grows upward, so the
    // distance from the top is yMax minus y: with yMax 0 and a corner at -120 the offset is 120.
    // The horizontal case measures from xMin to the right.
    const engine::Vec3 p = content->transform()->InverseTransformPoint(corners[2]);
    return c.yMax() - p.y;
  }
  const engine::Vec3 p = content->transform()->InverseTransformPoint(corners[0]);
  return p.x - c.xMin();
}

float TableView::BottomOffset() const {
  engine::RectLayout* content = Content();
  engine::RectLayout* view = Viewport();
  if (!content || !view) return 0;
  view->Apply();
  content->Apply();
  const auto corners = view->WorldCorners();
  const engine::Rect c = content->rect();
  if (direction == Direction::Verical) {
    // The far edge uses the opposite corner from TopOffset: lower-left for a vertical table,
    // upper-right for a horizontal one.
    const engine::Vec3 p = content->transform()->InverseTransformPoint(corners[0]);
    return c.yMax() - p.y;
  }
  const engine::Vec3 p = content->transform()->InverseTransformPoint(corners[2]);
  return p.x - c.xMin();
}

std::size_t TableView::ReusableCount() const {
  std::size_t n = 0;
  // Cells destroyed while parked still count until GetReusableCell skips over them.
  for (const auto& [id, list] : reusableCells) n += list.size();
  return n;
}

void TableView::ReloadData(bool purgeCache) {
  AbstractTableViewDataSource* source = datasource.Get();
  // Without a data source the old cells and layout stay untouched.
  if (!source) return;
  engine::Scene* s = scene();
  if (purgeCache) {
    for (auto& [id, list] : reusableCells)
      for (auto& cell : list)
        if (TableViewCell* c = cell.Get()) s->Destroy(c->sceneObject());
    reusableCells.clear();
    for (auto& cell : visibleCells)
      if (TableViewCell* c = cell.Get()) s->Destroy(c->sceneObject());
  } else {
    for (auto& cell : visibleCells) {
      TableViewCell* c = cell.Get();
      if (!c) continue;
      // Cache ignores a cell without an identifier, so such a cell is destroyed here instead of
      // parked.
      if (c->reuseIdentifier.empty()) s->Destroy(c->sceneObject());
      else Cache(c);
    }
  }
  visibleCells.clear();

  tableSize.sections.clear();
  const std::int32_t count = std::max<std::int32_t>(0, source->GetNumberOfSections(*this));
  float offset = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // Each section begins where the one before ended, which is why the last section's bottom is
    // the total height.
    tableSize.sections.emplace_back(*source, *this, i, offset);
    offset = tableSize.sections.back().Bottom();
  }
  // Until this is set OnScroll returns at once, as there are no offsets to compare the viewport
  // with.
  hasLayout_ = true;

  // The content takes its new length before GenerateCells runs, because the viewport offsets are
  // measured against its rect.
  if (engine::RectLayout* content = Content()) {
    content->SetSizeWithCurrentAnchors(
        direction == Direction::Verical ? engine::LayoutAxis::Vertical : engine::LayoutAxis::Horizontal,
        tableSize.TotalHeight());
    content->Apply();
  }
  GenerateCells();
}

void TableView::GenerateCells() {
  std::int32_t s0 = 0, r0 = 0, s1 = 0, r1 = 0;
  if (tableSize.FindCellRange(TopOffset(), BottomOffset(), s0, r0, s1, r1)) Generate(s0, r0, s1, r1, false);
}

void TableView::Generate(std::int32_t startSection, std::int32_t startRow, std::int32_t stopSection,
                         std::int32_t stopRow, bool backward) {
  AbstractTableViewDataSource* source = datasource.Get();
  if (!source) return;
  const Traverse step = backward ? &TableSize::Prev : &TableSize::Next;
  std::int32_t section = startSection;
  // Begins one step outside the range so that the first step lands on the start: for row 3 that is
  // 2 going forward and 4 going backward.
  std::int32_t row = backward ? startRow + 1 : startRow - 1;
  // Every step moves one index and the table is finite, but a data source that changes its
  // counts while cells are made must not keep this loop going.
  std::size_t budget = 1;
  // One step for each row and header, plus one spare: sections of 3 and 2 rows give 1 + 4 + 3 = 8.
  for (const SectionSize& s : tableSize.sections) budget += static_cast<std::size_t>(s.RowCount()) + 1;
  while (budget-- > 0 && (tableSize.*step)(section, row, stopSection, stopRow)) {
    // With fewer than two cells the check is skipped, so a lone cell does not end the filling.
    if (visibleCells.size() >= 2 && Exceesing()) break;
    TableViewCell* cell = nullptr;
    if (row == -1) {
      cell = source->GetSectionHeader(*this, section);
      // No header is a normal answer and is passed over silently, while a missing row is logged
      // below.
      if (!cell) continue;
    } else {
      cell = source->GetCell(*this, section, row);
      if (!cell) {
        engine::Log::Error("TableView '" + sceneObject()->name + "': the data source gave no cell for row " +
                           std::to_string(row) + " of section " + std::to_string(section));
        continue;
      }
    }
    cell->SetIndex(section, row);
    // The slot is row + 1 because slot 0 holds the header's start.
    AddCell(cell, tableSize.Offset(section, row + 1), backward);
  }
}

void TableView::AddCell(TableViewCell* cell, float offset, bool atFirst) {
  engine::RectLayout* content = Content();
  engine::RectLayout* box = cell->Rect();
  if (!content || !box) {
    engine::Log::Error("TableView '" + sceneObject()->name + "': a cell needs a RectLayout and the table a content box");
    return;
  }
  if (box->transform()->parent() != content->transform()) box->transform()->SetParent(content->transform(), false);
  if (!cell->sceneObject()->activeSelf()) cell->sceneObject()->SetActive(true);
  box->transform()->SetLocalScale(engine::Vec3(1, 1, 1));
  if (direction == Direction::Verical) {
    // Pivot and anchors sit at the content's top centre, so the position is the distance down from
    // the top, negative because y grows upward: offset 175 becomes (0, -175). Horizontal tables
    // use the middle of the left edge and a positive x.
    box->pivot = box->anchorMin = box->anchorMax = engine::Vec2(0.5f, 1.0f);
    box->anchoredPosition = engine::Vec2(0, -offset);
  } else {
    box->pivot = box->anchorMin = box->anchorMax = engine::Vec2(0.0f, 0.5f);
    box->anchoredPosition = engine::Vec2(offset, 0);
  }
  box->Apply();
  engine::Ref<TableViewCell> ref(cell);
  // If the source hands over a cell that is already listed, the old entry goes first, so it is not
  // listed twice.
  visibleCells.remove(ref);
  // Backward filling adds at the front, which keeps the list in index order.
  if (atFirst) visibleCells.push_front(ref);
  else visibleCells.push_back(ref);
}

bool TableView::Exceesing() const {
  if (visibleCells.empty()) return false;
  TableViewCell* first = visibleCells.front().Get();
  TableViewCell* last = visibleCells.back().Get();
  engine::RectLayout* view = Viewport();
  if (!first || !last || !view) return false;
  view->Apply();
  const auto corners = view->WorldCorners();  // lower-left, upper-left, upper-right, lower-right
  const engine::Vec3 f = first->transform()->position();
  const engine::Vec3 l = last->transform()->position();
  // AddCell puts the pivot on a cell's starting edge, so these positions are where cells start.
  // The answer is true when the first cell starts at or past the viewport's far edge, or the last
  // one starts at or before the near edge.
  if (direction == Direction::Verical) return f.y <= corners[0].y || l.y >= corners[1].y;
  return f.x >= corners[2].x || l.x <= corners[0].x;
}

TableViewCell* TableView::GetReusableCell(const std::string& identifier) {
  auto it = reusableCells.find(identifier);
  if (it == reusableCells.end()) return nullptr;
  while (!it->second.empty()) {
    // The cell parked last is taken first, and it leaves the list so that it cannot be handed out
    // for two rows.
    engine::Ref<TableViewCell> cell = it->second.back();
    it->second.pop_back();
    if (cell) return cell.Get();  // a parked cell destroyed meanwhile is skipped
  }
  return nullptr;
}

void TableView::Cache(TableViewCell* cell) {
  if (!cell || cell->reuseIdentifier.empty()) return;
  auto& list = reusableCells[cell->reuseIdentifier];
  // A parked cell stays under the content box and keeps its active state; only its position takes
  // it out of sight.
  if (engine::RectLayout* content = Content()) {
    if (cell->transform()->parent() != content->transform()) cell->transform()->SetParent(content->transform(), false);
  }
  if (engine::RectLayout* box = cell->Rect()) {
    box->anchoredPosition = kParked;
    box->Apply();
  } else {
    cell->transform()->SetLocalPosition(engine::Vec3(kParked, 0));
  }
  engine::Ref<TableViewCell> ref(cell);
  // Parking the same cell again adds no second entry, which would let GetReusableCell give it out
  // twice.
  if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

void TableView::OnScroll() {
  if (!hasLayout_ || !datasource || tableSize.Empty()) return;
  // The loops below use the cells without a null check, so references to destroyed ones must go
  // first.
  visibleCells.remove_if([](const engine::Ref<TableViewCell>& c) { return !c; });

  const float top = TopOffset();
  const float bottom = BottomOffset();
  std::int32_t ts = 0, tr = 0, bs = 0, br = 0;
  // Either flag is false when that edge lies outside the content, and no cells are then parked at
  // that end.
  const bool hasTop = tableSize.RowAt(top, ts, tr);
  const bool hasBottom = tableSize.RowAt(bottom, bs, br);

  // Park the cells that left the view.
  if (hasTop)
    while (!visibleCells.empty()) {
      TableViewCell* c = visibleCells.front().Get();
      // With the near edge in row 3 of section 0, rows 1 and 2 are parked and row 3 stays, since a
      // cell partly in view still has the edge's index.
      if (IndexCompare(c->Section(), c->Row(), ts, tr) >= 0) break;
      visibleCells.pop_front();
      Cache(c);
    }
  if (hasBottom)
    while (!visibleCells.empty()) {
      TableViewCell* c = visibleCells.back().Get();
      if (IndexCompare(c->Section(), c->Row(), bs, br) <= 0) break;
      visibleCells.pop_back();
      Cache(c);
    }

  // A jump longer than the visible stretch parks everything, leaving no neighbour to extend from,
  // so the range is worked out afresh.
  if (visibleCells.empty()) {
    GenerateCells();
    return;
  }

  // Fill in above the first visible cell, then below the last.
  if (!hasTop) {
    ts = 0;
    tr = -1;
  }
  {
    TableViewCell* first = visibleCells.front().Get();
    std::int32_t s = first->Section(), r = first->Row();
    // Prev moves from the first visible cell to its missing neighbour, and filling runs back to
    // the edge. With row 5 first and the edge in row 3, rows 4 and 3 are made, in that order.
    if (IndexCompare(ts, tr, s, r) < 0 && tableSize.Prev(s, r, ts, tr)) Generate(s, r, ts, tr, true);
  }
  if (!hasBottom) {
    bs = static_cast<std::int32_t>(tableSize.sections.size()) - 1;
    br = tableSize.sections.back().RowCount() - 1;
  }
  {
    TableViewCell* last = visibleCells.back().Get();
    std::int32_t s = last->Section(), r = last->Row();
    // The same going forward: with row 7 last and the far edge in row 9, rows 8 and 9 are added.
    if (IndexCompare(s, r, bs, br) < 0 && tableSize.Next(s, r, bs, br)) Generate(s, r, bs, br, false);
  }
}

void TableView::ScrollToBottom() {
  engine::RectLayout* content = Content();
  engine::RectLayout* view = Viewport();
  if (!content || !view) return;
  // In a vertical table the content moves by the length that does not fit: a layout of 1000 in a
  // view of 400 gives 600. The x position is kept.
  content->SetAnchoredPosition(engine::Vec2(content->anchoredPosition.x, tableSize.TotalHeight() - view->size().y));
}

JP_REGISTER_COMPONENT(TableView);

}  // namespace park
