/*
 * Checks how a scrolling table lays out its sections and which cells it keeps alive. The first
 * test builds the layout structs straight from a data source and compares them with offsets worked
 * out by hand. The rest use a fixture that assembles a canvas, scroll area, viewport and content,
 * runs a frame, and lets a test move the content and look at the visible cells after another
 * frame. The fake source counts the cells it builds, which tells reuse apart from creation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/scroll_area.hpp"
#include "game/ui/abstract_table_view_data_source.hpp"
#include "game/ui/sample_table_view_data_source.hpp"
#include "game/ui/table_view.hpp"
#include "game/ui/table_view_cell.hpp"

namespace {

using park::TableView;

// Sections of rows with given heights; cells are made in code, reused by their identifier.
class FakeSource : public park::AbstractTableViewDataSource {
  JP_COMPONENT(FakeSource)
 public:
  struct Section {
    float header = 0;
    std::vector<float> rows;
    float spacing = 0;
  };
  // The getters index this without bounds checks, so section and row numbers must stay below the
  // counts the source reports.
  std::vector<Section> sections;
  std::string reuseIdentifier = "row";
  int made = 0;

  std::int32_t GetNumberOfSections(TableView&) override { return static_cast<std::int32_t>(sections.size()); }
  std::int32_t GetNumberOfRows(TableView&, std::int32_t s) override {
    return static_cast<std::int32_t>(sections[static_cast<std::size_t>(s)].rows.size());
  }
  float GetHeaderHeight(TableView&, std::int32_t s) override { return sections[static_cast<std::size_t>(s)].header; }
  float GetRowHeight(TableView&, std::int32_t s, std::int32_t r) override {
    return sections[static_cast<std::size_t>(s)].rows[static_cast<std::size_t>(r)];
  }
  float GetRowSpacing(TableView&, std::int32_t s) override { return sections[static_cast<std::size_t>(s)].spacing; }
  park::TableViewCell* GetSectionHeader(TableView& t, std::int32_t s) override {
    return sections[static_cast<std::size_t>(s)].header > 0 ? Make(t, "header") : nullptr;
  }
  park::TableViewCell* GetCell(TableView& t, std::int32_t, std::int32_t) override { return Make(t, reuseIdentifier); }

 private:
  // Asks the table for a parked cell under this identifier and builds one only when none comes
  // back. An empty identifier skips the question, so such a cell is built anew each time. New
  // cells are parented to the scroll area's content, which therefore has to be set before the
  // first request.
  park::TableViewCell* Make(TableView& t, const std::string& id) {
    if (!id.empty())
      if (park::TableViewCell* reused = t.GetReusableCell(id)) return reused;
    made++;
    engine::SceneObject* obj = t.scene()->CreateObject("Cell", t.ScrollRect()->content->transform());
    obj->AddComponent<engine::RectLayout>()->sizeDelta = engine::Vec2(400, 30);
    auto* cell = obj->AddComponent<park::TableViewCell>();
    cell->reuseIdentifier = id;
    return cell;
  }
};

TEST(TableLayoutTest, SectionRowsStartAfterTheHeaderAndEachRowAddsItsSpacing) {
  engine::App app;
  auto* source = app.scene().CreateObject("Source")->AddComponent<FakeSource>();
  source->sections = {{5, {10, 20, 30}, 2}, {0, {}, 0}, {4, {6}, 1}};
  engine::SceneObject* tableObject = app.scene().CreateObject("Table");
  tableObject->AddComponent<engine::ScrollArea>();
  auto* table = tableObject->AddComponent<TableView>();

  TableView::SectionSize s(*source, *table, 0, 0);
  // Entry 0 is the header's top, then comes each row's top: 0 + 5 = 5, 5 + 10 + 2 = 17, 17 + 20 +
  // 2 = 39. The last row's spacing counts too, so the bottom is 39 + 30 + 2 = 71.
  EXPECT_EQ(s.rows, (std::vector<float>{0, 5, 17, 39}));
  EXPECT_FLOAT_EQ(s.Bottom(), 71);
  EXPECT_TRUE(s.HasHeader());
  EXPECT_EQ(s.RowCount(), 3);
  struct Case {
    float offset;
    int row;
  };
  // Here -1 means the header and -2 means outside the section. Spacing belongs to the row before
  // it, so 16.9 is still row 0, whose own height ends at 15. The bottom edge counts as inside: 71
  // gives the last row, 71.1 gives none.
  for (const Case& c : {Case{-1, -2}, Case{0, -1}, Case{4.9f, -1}, Case{5, 0}, Case{16.9f, 0}, Case{17, 1},
                        Case{39, 2}, Case{71, 2}, Case{71.1f, -2}})
    EXPECT_EQ(s.RowAt(c.offset), c.row) << c.offset;

  TableView::TableSize table3;
  float at = 0;
  for (int i = 0; i < 3; ++i) {
    table3.sections.emplace_back(*source, *table, i, at);
    at = table3.sections.back().Bottom();
  }
  // The empty middle section has no rows and no size; the last starts where the first ends.
  EXPECT_TRUE(table3.sections[1].Empty());
  EXPECT_FLOAT_EQ(table3.sections[2].Top(), 71);
  EXPECT_FLOAT_EQ(table3.TotalHeight(), 71 + 4 + 6 + 1);
  EXPECT_EQ(table3.SectionAt(70), 0);
  // 71 is the bottom of section 0 and the top of both later sections; the lookup must pass over
  // the empty section 1 and give the one with content.
  EXPECT_EQ(table3.SectionAt(71), 2);
  EXPECT_EQ(table3.SectionAt(-0.5f), -1);
  EXPECT_EQ(table3.SectionAt(83), -1);
  // The second argument counts the header as 0, like the entries of rows, so 1 is the first row:
  // 71 + 4 = 75.
  EXPECT_FLOAT_EQ(table3.Offset(2, 1), 75);

  // Walking forward visits every header and row in order; walking back returns.
  std::vector<std::pair<int, int>> seen;
  // Row -2 is one step before the first header. The empty section still yields its header
  // position, (1, -1), though it has no height.
  std::int32_t sec = 0, row = -2;
  while (table3.Next(sec, row, 2, 0)) seen.emplace_back(sec, row);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, -1}, {0, 0}, {0, 1}, {0, 2}, {1, -1}, {2, -1}, {2, 0}}));
  seen.clear();
  sec = 2;
  row = 1;
  while (table3.Prev(sec, row, 0, -1)) seen.emplace_back(sec, row);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 0}, {2, -1}, {1, -1}, {0, 2}, {0, 1}, {0, 0}, {0, -1}}));

  std::int32_t s0, r0, s1, r1;
  ASSERT_TRUE(table3.FindCellRange(10, 500, s0, r0, s1, r1));
  EXPECT_EQ(std::make_pair(s0, r0), std::make_pair(0, 0));
  EXPECT_EQ(std::make_pair(s1, r1), std::make_pair(2, 0));  // past the end: the last row
  // An end above the table's top gives no range, and neither does a start beyond its total height
  // of 82.
  EXPECT_FALSE(table3.FindCellRange(10, -1, s0, r0, s1, r1));
  EXPECT_FALSE(table3.FindCellRange(90, 100, s0, r0, s1, r1));
}

// A 400 x 100 viewport on a screen canvas over a vertical table.
struct TableViewTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  FakeSource* source = nullptr;
  TableView* table = nullptr;
  engine::RectLayout* content = nullptr;

  // Links the scroll area and the data source before EndBuild, so that they are in place for the
  // one frame run here. Call it before ScrollTo or Visible, since the pointers above are null
  // until then.
  void Build(std::vector<FakeSource::Section> sections, std::string reuseIdentifier = "row") {
    scene.BeginBuild();
    engine::SceneObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectLayout>();
    engine::SceneObject* obj = scene.CreateObject("Table", &canvas->transform());
    obj->AddComponent<engine::RectLayout>()->sizeDelta = engine::Vec2(400, 100);
    auto* area = obj->AddComponent<engine::ScrollArea>();
    engine::SceneObject* viewport = scene.CreateObject("Viewport", &obj->transform());
    auto* v = viewport->AddComponent<engine::RectLayout>();
    v->anchorMin = engine::Vec2(0, 0);
    v->anchorMax = engine::Vec2(1, 1);
    v->sizeDelta = engine::Vec2(0, 0);
    content = scene.CreateObject("Content", &viewport->transform())->AddComponent<engine::RectLayout>();
    // The content hangs from the viewport's top edge, stretches across its width and has its pivot
    // on its own top. A larger anchored y therefore moves it up and brings later rows into view,
    // while rows inside it sit at negative y.
    content->anchorMin = engine::Vec2(0, 1);
    content->anchorMax = engine::Vec2(1, 1);
    content->pivot = engine::Vec2(0.5f, 1);
    content->sizeDelta = engine::Vec2(0, 0);
    area->viewport = v;
    area->content = content;
    area->horizontal = false;
    area->inertia = false;
    source = obj->AddComponent<FakeSource>();
    source->sections = std::move(sections);
    source->reuseIdentifier = std::move(reuseIdentifier);
    table = obj->AddComponent<TableView>();
    table->datasource = source;
    scene.EndBuild();
    app.RunFrames(1);
  }

  std::vector<std::pair<int, int>> Visible() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& c : table->VisibleCells())
      if (c) out.emplace_back(c->Section(), c->Row());
    return out;
  }

  void ScrollTo(float offset) {
    content->SetAnchoredPosition(engine::Vec2(0, offset));
    app.RunFrames(1);
  }
};

// At offset 0 the view covers 0 to 100 and row 3 spans 90 to 120, so four cells are needed. At 95
// it covers 95 to 195, touched by row 3 through row 6 (180 to 210): four again.
TEST_F(TableViewTest, OnlyTheRowsInSightExistAndRowsThatLeaveAreReused) {
  Build({{0, std::vector<float>(10, 30), 0}});
  EXPECT_FLOAT_EQ(content->size().y, 300);
  EXPECT_EQ(Visible(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
  EXPECT_EQ(source->made, 4);
  // Row 2 sits 60 below the content's top.
  const auto& cells = table->VisibleCells();
  EXPECT_FLOAT_EQ(std::next(cells.begin(), 2)->Get()->Rect()->anchoredPosition.y, -60);

  ScrollTo(95);
  EXPECT_EQ(Visible(), (std::vector<std::pair<int, int>>{{0, 3}, {0, 4}, {0, 5}, {0, 6}}));
  EXPECT_EQ(source->made, 4);  // rows 4 to 6 took the cells rows 0 to 2 left
  EXPECT_EQ(table->ReusableCount(), 0u);

  ScrollTo(0);
  EXPECT_EQ(Visible(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
  EXPECT_EQ(source->made, 4);
}

TEST_F(TableViewTest, ReloadParksReusableCellsDestroysOthersAndPurgingDestroysAll) {
  Build({{0, std::vector<float>(3, 30), 0}});
  table->ReloadNoPurgeCache();
  EXPECT_EQ(source->made, 3);  // the same three cells came back from the parking
  EXPECT_EQ(Visible().size(), 3u);

  // These references turn false once their cells are destroyed, which tells a purge from parking.
  // All three rows are then built again: 3 + 3 = 6.
  std::vector<engine::Ref<park::TableViewCell>> before(table->VisibleCells().begin(), table->VisibleCells().end());
  table->ReloadAndPurgeCache();
  for (auto& c : before) EXPECT_FALSE(c);
  EXPECT_EQ(source->made, 6);
}

TEST_F(TableViewTest, CellsWithoutReuseIdentifierAreDestroyedOnReloadAndStayPutWhenScrolledAway) {
  Build({{0, std::vector<float>(10, 30), 0}}, "");
  engine::Ref<park::TableViewCell> first = table->VisibleCells().front();
  ScrollTo(95);
  ASSERT_TRUE(first);
  EXPECT_FLOAT_EQ(first->Rect()->anchoredPosition.y, 0);  // left where it was, out of the list
  EXPECT_EQ(Visible().front(), std::make_pair(0, 3));
  EXPECT_EQ(table->ReusableCount(), 0u);

  // A cell still on show is destroyed even by the reload that keeps the cache, as it has no
  // identifier to be parked under.
  engine::Ref<park::TableViewCell> shown = table->VisibleCells().front();
  table->ReloadNoPurgeCache();
  EXPECT_FALSE(shown);
}

TEST_F(TableViewTest, HeadersTakeTheirPlaceBeforeTheirRows) {
  // Section 0 takes 20 + 30 + 30 = 80, the second header runs from 80 to 100, and the row after it
  // starts at 100.
  Build({{20, {30, 30}, 0}, {20, {30, 30}, 0}});
  // The second section's first row starts right on the view's lower edge: it is in sight.
  EXPECT_EQ(Visible(), (std::vector<std::pair<int, int>>{{0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}}));
  EXPECT_FLOAT_EQ(table->VisibleCells().back()->Rect()->anchoredPosition.y, -100);
}

TEST_F(TableViewTest, AnEmptyTableMakesNoCellAndIgnoresScrolling) {
  Build({{0, {}, 0}, {0, {}, 0}});
  EXPECT_TRUE(table->Layout().Empty());
  EXPECT_TRUE(Visible().empty());
  ScrollTo(40);
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(source->made, 0);
}

TEST_F(TableViewTest, ScrollToBottomShowsTheLastRows) {
  Build({{0, std::vector<float>(10, 30), 0}});
  table->ScrollToBottom();
  app.RunFrames(1);
  // Content 300 high less the view's 100 leaves 200 to scroll.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
  EXPECT_EQ(Visible().back(), std::make_pair(0, 9));
}

TEST_F(TableViewTest, TheSampleSourceSizesRowsByItsTemplatesAndNamesTheCells) {
  scene.BeginBuild();
  engine::SceneObject* templ = scene.CreateObject("RowTemplate");
  templ->AddComponent<engine::RectLayout>()->sizeDelta = engine::Vec2(400, 25);
  templ->AddComponent<park::TableViewCell>()->reuseIdentifier = "row";
  templ->SetActive(false);
  scene.EndBuild();
  Build({{0, {}, 0}});
  auto* sample = table->sceneObject()->AddComponent<park::SampleTableViewDataSource>();
  // No header template, six rows and a spacing of 5: each row takes 25 + 5 = 30, 180 in all.
  sample->sections.push_back({nullptr, templ->GetComponent<park::TableViewCell>(), 6, 5});
  table->datasource = sample;
  table->ReloadAndPurgeCache();
  EXPECT_FLOAT_EQ(table->Layout().TotalHeight(), 6 * 30);
  ASSERT_EQ(Visible().size(), 4u);  // rows at 0, 30, 60 and 90 reach into the 100 high view
  EXPECT_EQ(table->VisibleCells().back()->sceneObject()->name, "Content 0:3");
  EXPECT_TRUE(table->VisibleCells().back()->sceneObject()->activeSelf());
}

}  // namespace

JP_REGISTER_COMPONENT(FakeSource);
