#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class RectLayout;
class ScrollArea;
}  // namespace engine

namespace park {

class AbstractTableViewDataSource;
class TableViewCell;

// A scrolling list in sections with optional headers. Only the cells in sight exist in the
// content box; cells that leave the view are parked by their reuse identifier for the data
// source to take again.
class TableView : public engine::Component {
  JP_COMPONENT(TableView)
 public:
  enum class Direction { Verical = 0, Horizontal = 1 };

  // Layout of one section: rows[0] is the header's start, rows[r + 1] the start of row r.
  struct SectionSize {
    std::vector<float> rows;
    float bottom = 0;
    bool hasHeader = false;

    SectionSize() = default;
    SectionSize(AbstractTableViewDataSource& source, TableView& table, std::int32_t section, float offset);
    float Top() const { return rows.empty() ? bottom : rows[0]; }
    float Bottom() const { return bottom; }
    bool HasHeader() const { return hasHeader; }
    std::int32_t RowCount() const { return rows.empty() ? 0 : static_cast<std::int32_t>(rows.size()) - 1; }
    bool Empty() const { return RowCount() == 0 && Bottom() <= Top(); }
    // -2 outside the section, -1 the header, else the row.
    std::int32_t RowAt(float offset) const;
    float Offset(std::int32_t i) const;
    bool Next(std::int32_t& row) const;
    bool Prev(std::int32_t& row) const;
  };

  struct TableSize {
    std::vector<SectionSize> sections;

    bool Empty() const;
    float TotalHeight() const { return sections.empty() ? 0.0f : sections.back().Bottom(); }
    std::int32_t SectionAt(float offset) const;
    bool RowAt(float offset, std::int32_t& section, std::int32_t& row) const;
    float Offset(std::int32_t section, std::int32_t i) const;
    bool Next(std::int32_t& section, std::int32_t& row, std::int32_t stopSection, std::int32_t stopRow) const;
    bool Prev(std::int32_t& section, std::int32_t& row, std::int32_t stopSection, std::int32_t stopRow) const;
    bool FindCellRange(float startOffset, float endOffset, std::int32_t& startSection, std::int32_t& startRow,
                       std::int32_t& endSection, std::int32_t& endRow) const;
  };

  // A step of a traverse: TableSize::Next or TableSize::Prev.
  using Traverse = bool (TableSize::*)(std::int32_t&, std::int32_t&, std::int32_t, std::int32_t) const;

  static int IndexCompare(std::int32_t s0, std::int32_t r0, std::int32_t s1, std::int32_t r1) {
    return s0 != s1 ? s0 - s1 : r0 - r1;
  }

  Direction direction = Direction::Verical;
  engine::Ref<AbstractTableViewDataSource> datasource;

  void ReloadData(bool purgeCache);
  void ReloadNoPurgeCache() { ReloadData(false); }
  void ReloadAndPurgeCache() { ReloadData(true); }
  void ScrollToBottom();
  // A parked cell of that kind, or null.
  TableViewCell* GetReusableCell(const std::string& identifier);

  const std::list<engine::Ref<TableViewCell>>& VisibleCells() const { return visibleCells; }
  engine::ScrollArea* ScrollRect() const { return scrollRect.Get(); }
  std::int32_t NumberOfSections();
  std::int32_t NumberOfRows(std::int32_t section);
  const TableSize& Layout() const { return tableSize; }
  // Distances along the scroll axis from the content's start to the viewport's near and far edge.
  float TopOffset() const;
  float BottomOffset() const;
  std::size_t ReusableCount() const;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void GenerateCells();
  void Generate(std::int32_t startSection, std::int32_t startRow, std::int32_t stopSection, std::int32_t stopRow,
                bool backward);
  void AddCell(TableViewCell* cell, float offset, bool atFirst);
  bool Exceesing() const;
  void Cache(TableViewCell* cell);
  void OnScroll();
  engine::RectLayout* Content() const;
  engine::RectLayout* Viewport() const;

  std::list<engine::Ref<TableViewCell>> visibleCells;
  std::map<std::string, std::list<engine::Ref<TableViewCell>>> reusableCells;
  engine::Ref<engine::ScrollArea> scrollRect;
  engine::Ref<engine::SceneObject> reusableContainer;
  TableSize tableSize;
  bool hasLayout_ = false;
  int scrollListener_ = 0;
};

}  // namespace park
