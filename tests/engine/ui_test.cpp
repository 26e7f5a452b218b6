/*
 * Exercises the engine's UI end to end: rectangle layout, canvas scaling, draw order, rich text,
 * sprites, pointer routing and the scrolling, sliding and joystick widgets. The fixture owns an
 * App and its Scene, and helpers build canvases and rectangles in it. A test then either runs a
 * layout pass directly and reads the resulting geometry, or scripts fingers and wheel input by
 * frame number and steps the App so that input, widgets and layout run together. Expected numbers
 * are mostly worked out for a 1080 x 1920 screen at scale 1, where a UI unit is a pixel and the
 * centre is (540, 960).
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <unistd.h>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/platform/screen.hpp"
#include "engine/reflect/json.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/fit_in_parent.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/scroll_area.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_sprites.hpp"
#include "engine/ui/ui_system.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

using namespace engine;

namespace {

// Records pointer callbacks on its object.
class PointerLog : public Component {
  JP_COMPONENT(PointerLog)
 public:
  // Public counters, so a test can tell a press that was delivered and given up (down and up, no
  // click) from a completed click.
  int downs = 0, ups = 0, clicks = 0;
  void OnPointerDown(const PointerEvent&) override { downs++; }
  void OnPointerUp(const PointerEvent&) override { ups++; }
  void OnPointerClick(const PointerEvent&) override { clicks++; }
};

// Reads touches the way world steering does.
class WorldReader : public Component {
  JP_COMPONENT(WorldReader)
 public:
  // framesWithTouch counts frames, not fingers: a touch that begins, is held for two frames and
  // ends adds 4, while presses goes up by one. Both read the world's view of the input, so a touch
  // claimed by the UI must leave them at 0.
  int framesWithTouch = 0, presses = 0;
  void OnFrame() override {
    Input& in = App::Current().input();
    if (in.worldTouchCount() > 0) framesWithTouch++;
    if (in.WorldPointerPressed()) presses++;
  }
};

struct UiTest : ::testing::Test {
  // Must stay above scene, which is a reference into it: members are initialised in the order they
  // are declared.
  App app;
  Scene& scene = app.scene();
  void SetUp() override { Screen::Reset(); }
  // Screen size, registered sprites and the glyph measuring function are static state that
  // outlives the App. Without this a window size or a fixed glyph width set by one test would
  // change the numbers in the next.
  void TearDown() override {
    Screen::Reset();
    UiSprites::Clear();
    SetGlyphAdvance(nullptr);
  }

  Canvas* MakeCanvas(const char* name = "Canvas") { return scene.CreateObject(name)->AddComponent<Canvas>(); }

  // Builds a child rectangle from its parent's space inwards. The fields are plain data, so Apply
  // comes last, after the complete set is written; it places the transform at once, which lets a
  // test read positions without running a layout pass.
  RectLayout* MakeRect(const char* name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                       Vec2 size) {
    SceneObject* o = scene.CreateObject(name, &parent->transform());
    auto* r = o->AddComponent<RectLayout>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    r->Apply();
    return r;
  }
  RectLayout* Centered(const char* name, SceneObject* parent, Vec2 pos, Vec2 size) {
    return MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  }
  // Takes corners 0 and 2 as the lower-left and upper-right ones, which holds for unrotated
  // rectangles. The result is in world units, and those are pixels only on a screen canvas.
  static Rect ScreenRectOf(const RectLayout& r) {
    auto c = r.WorldCorners();
    return Rect::MinMax(Vec2(c[0]), Vec2(c[2]));
  }
};

// ---- layout ----------------------------------------------------------------------------------

TEST_F(UiTest, RectFollowsAnchorsPivotPositionAndSize) {
  // Expected values are x and y of the lower-left corner, then width and height. For "right edge"
  // the anchor lies at x = 200, the offset of -5 puts the pivot at 195, and a pivot of 1 on a
  // width of 60 gives a left edge of 135. For "stretch inset" the anchors span 400 x 200, and a
  // sizeDelta of -20 takes that down to 380 x 180.
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect expected;  // in the parent's space (parent 400 x 200 centred on its pivot)
  } cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}},
      {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-190, -90, 380, 180}},
      {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 50}, {-190, 40, 50, 50}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {-200, -95, 400, 30}},
      {"right edge", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-5, 0}, {60, 40}, {135, -20, 60, 40}},
      {"pivot off centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {40, 40}, {-10, -30, 40, 40}},
  };
  SceneObject* root = scene.CreateObject("Root");
  root->AddComponent<RectLayout>()->sizeDelta = {400, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectLayout* r = MakeRect(c.name, root, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
    // rect() is measured from the rectangle's own pivot and localPosition() places that pivot in
    // the parent, so their sum is the rectangle in the parent's space. With pivot (0.25, 0.75) and
    // size 40 the local corner is (-10, -30).
    Rect local = r->rect();
    Vec3 at = r->transform()->localPosition();
    EXPECT_EQ(Rect(at.x + local.x, at.y + local.y, local.width, local.height), c.expected);
  }
}

TEST_F(UiTest, ScreenCanvasScalesFromReferenceAndIsInScreenPixels) {
  Canvas* canvas = MakeCanvas();
  // A 200 x 100 box pinned 20 units in from the top-right corner.
  RectLayout* box = MakeRect("Box", canvas->sceneObject(), {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
  // A match of 0 follows the width and 1 the height, against the 1080 x 1920 reference. In the
  // last case the width ratio is 2 and the height ratio 0.5; halfway between them has to give 1,
  // so the blend is geometric, where a plain average would give 1.25.
  struct Case {
    int w, h;
    float match;
    float scale;
  } cases[] = {{1080, 1920, 0, 1}, {540, 960, 0, 0.5f}, {2160, 1920, 0, 2}, {2160, 1920, 1, 1}, {2160, 960, 0.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
    Screen::SetSize(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    // The box was placed for the earlier screen size, so a pass is needed before its corners
    // reflect the new one.
    UiSystem::UpdateLayout(scene);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale);
    Rect px = ScreenRectOf(*box);
    // The inset scales along with the box: at 540 pixels wide the scale is 0.5, so the 20 units
    // become 10 pixels and the right edge lies at 530.
    EXPECT_NEAR(px.xMax(), c.w - 20 * c.scale, 1e-3);
    EXPECT_NEAR(px.yMax(), c.h - 20 * c.scale, 1e-3);
    EXPECT_NEAR(px.width, 200 * c.scale, 1e-3);
  }
}

TEST_F(UiTest, FitScreenCanvasKeepsTheReferenceInsideAnyWindowAboveAReadableFloor) {
  Canvas* canvas = MakeCanvas();
  canvas->scaleMode = CanvasScaleMode::FitScreen;
  // The scale is the smaller of the width and height ratios, held above a floor. At 1280 x 720
  // these are 1.19 and 0.375, so 0.375 wins. At 400 x 300 the smaller one is 0.156 and the floor
  // of 0.3 takes over. The floor doubles to 0.6 at 320 dpi, but at 96 dpi it stays at 0.3 instead
  // of dropping to 0.18.
  struct Case {
    int w, h;
    float dpi;
    float scale;
  } cases[] = {
      {1080, 1920, 160, 1},       // the reference itself
      {540, 960, 160, 0.5f},      // a smaller portrait
      {1280, 720, 160, 0.375f},   // landscape: the height decides
      {400, 300, 160, 0.3f},      // tiny: the floor
      {400, 300, 320, 0.6f},      // the floor grows with the pixel density
      {400, 300, 96, 0.3f},       // a sparse desktop screen keeps the default floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.dpi) + " dpi");
    Screen::SetSize(c.w, c.h);
    Screen::SetDpi(c.dpi);
    // Read with no layout pass in between, so the factor has to come from the current screen
    // values and not from the last pass.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale);
  }
}

TEST_F(UiTest, TransformMovedByCodeIsTakenIntoAnchoredPosition) {
  Canvas* canvas = MakeCanvas();
  RectLayout* box = Centered("Box", canvas->sceneObject(), {0, 0}, {100, 100});
  // Places the box first, so that the write below counts as a move away from a laid-out position.
  // The second pass must then turn the new position into an offset from the anchor at (540, 960)
  // and not pull the box back to it.
  UiSystem::UpdateLayout(scene);
  box->transform()->SetPosition(Vec3(540 + 30, 960 - 10, 0));  // screen canvas: world = pixels
  UiSystem::UpdateLayout(scene);
  EXPECT_NEAR(box->anchoredPosition.x, 30, 1e-3);
  EXPECT_NEAR(box->anchoredPosition.y, -10, 1e-3);
}

TEST_F(UiTest, LayoutPassesFollowRectanglesThatJoinTheTreeLater) {
  Canvas* canvas = MakeCanvas();
  RectLayout* left = Centered("Left", canvas->sceneObject(), {-200, 0}, {300, 300});
  RectLayout* right = Centered("Right", canvas->sceneObject(), {200, 0}, {300, 300});
  RectLayout* moved = Centered("Moved", left->sceneObject(), {0, 0}, {10, 10});
  RectLayout* woken = Centered("Woken", left->sceneObject(), {0, 0}, {10, 10});
  // Switched off before the first pass, so that pass runs without it and the later activation is
  // what brings it into the layout.
  woken->sceneObject()->SetActive(false);
  UiSystem::UpdateLayout(scene);

  // The changes build on one another in a single scene, with passes already run before the first
  // of them. That is the point: a layout that kept the set of rectangles from its first pass would
  // miss these three.
  struct Case {
    const char* name;
    std::function<RectLayout*()> change;
  } cases[] = {
      {"created after a pass", [&] { return Centered("New", left->sceneObject(), {0, 0}, {10, 10}); }},
      {"moved to another parent", [&] {
         moved->transform()->SetParent(right->transform(), false);
         return moved;
       }},
      {"activated after a pass", [&] {
         woken->sceneObject()->SetActive(true);
         return woken;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectLayout* r = c.change();
    // One pass takes in the changed tree, and the next must notice a plain field write on the
    // newcomer. Anchors and pivots are centred here, so the local position equals
    // anchoredPosition, (7, 9).
    UiSystem::UpdateLayout(scene);
    r->anchoredPosition = {7, 9};
    UiSystem::UpdateLayout(scene);
    EXPECT_NEAR(r->transform()->localPosition().x, 7, 1e-4);
    EXPECT_NEAR(r->transform()->localPosition().y, 9, 1e-4);
  }
  // Confirms that the new parent is the one used: under Left the same offset would give 540 - 200
  // + 7 = 347, not 747.
  EXPECT_NEAR(moved->transform()->position().x, 540 + 200 + 7, 1e-3);  // screen canvas: world = pixels
}

TEST_F(UiTest, VerticalGroupWithFitterStacksChildrenAndSizesItself) {
  Canvas* canvas = MakeCanvas();
  // Anchor and pivot are both at the top-left, so when the fitter changes the height the top edge
  // stays put and the list grows downwards. The height of 10 is a placeholder that the fitter must
  // replace.
  RectLayout* list = MakeRect("List", canvas->sceneObject(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 10});
  auto* group = list->sceneObject()->AddComponent<VerticalLayoutGroup>();
  group->paddingTop = 5;
  group->paddingLeft = 4;
  group->spacing = 2;
  group->expandChildWidth = true;
  auto* fitter = list->sceneObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = FitMode::PreferredSize;
  std::vector<RectLayout*> rows;
  for (float h : {10.0f, 20.0f, 30.0f}) rows.push_back(Centered("Row", list->sceneObject(), {0, 0}, {50, h}));
  UiSystem::UpdateLayout(scene);
  // Top padding plus the three row heights plus two gaps, 69 in total: spacing goes between rows
  // and not after the last one.
  EXPECT_FLOAT_EQ(list->size().y, 5 + 10 + 2 + 20 + 2 + 30);
  // Row tops, measured down from the list's top: 5, 17, 39.
  float top = ScreenRectOf(*list).yMax();
  float expectedTops[] = {5, 17, 39};
  for (int i = 0; i < 3; ++i) {
    Rect r = ScreenRectOf(*rows[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(top - r.yMax(), expectedTops[i], 1e-3) << "row " << i;
    // The rows were made 50 wide; expandChildWidth widens them to the list's 300 less the left
    // padding of 4.
    EXPECT_NEAR(r.width, 296, 1e-3) << "row " << i;
  }
}

TEST_F(UiTest, DrawListRunsBackToFrontAndCarriesScrollClips) {
  // Created before the Bottom canvas on purpose, so the expected order can come only from
  // sortingOrder and not from the order of creation.
  Canvas* top = MakeCanvas("Top");
  top->sortingOrder = 1;
  Canvas* bottom = MakeCanvas("Bottom");
  Canvas* world = MakeCanvas("World");
  world->renderMode = CanvasRenderMode::WorldSpace;
  auto* a = Centered("A", top->sceneObject(), {0, 0}, {10, 10})->sceneObject()->AddComponent<Image>();
  auto* b = Centered("B", bottom->sceneObject(), {0, 0}, {10, 10})->sceneObject()->AddComponent<Image>();
  RectLayout* view = Centered("View", bottom->sceneObject(), {0, 0}, {400, 300});
  view->sceneObject()->AddComponent<ScrollArea>();
  // At y = 500 the row lies well outside the view, whose half height is 150. It still appears in
  // the list: entries carry their clip rectangle and are not dropped for being out of sight.
  auto* row = Centered("Row", view->sceneObject(), {0, 500}, {100, 100})->sceneObject()->AddComponent<Label>();
  auto* hidden = Centered("Hidden", bottom->sceneObject(), {0, 0}, {10, 10})->sceneObject()->AddComponent<Image>();
  hidden->sceneObject()->SetActive(false);
  auto* w = Centered("W", world->sceneObject(), {0, 0}, {10, 10})->sceneObject()->AddComponent<Image>();
  auto list = UiSystem::DrawList(scene);
  std::vector<Graphic*> order;
  for (auto& item : list) order.push_back(item.graphic);
  // The world canvas comes first, then the screen canvases by rising sortingOrder. The graphic on
  // the inactive object is left out, which is why there are four entries.
  EXPECT_EQ(order, (std::vector<Graphic*>{w, b, row, a}));
  ASSERT_EQ(list.size(), 4u);
  // B sits beside the view and not inside it, so it has no clip. The row takes the view's
  // rectangle in screen pixels: (540 - 200, 960 - 150) with size 400 x 300.
  EXPECT_FALSE(list[1].clipped);
  EXPECT_TRUE(list[2].clipped);
  EXPECT_EQ(list[2].clip, Rect(340, 810, 400, 300));
}

// ---- text ------------------------------------------------------------------------------------

TEST(RichTextTest, TagsBecomeRuns) {
  auto text = [](std::string s) {
    TextRun r;
    r.text = std::move(s);
    return r;
  };
  auto sprite = [](std::string name, int index) {
    TextRun r;
    r.kind = TextRun::Kind::Sprite;
    r.spriteName = std::move(name);
    r.spriteIndex = index;
    return r;
  };
  TextRun red = text("5");
  red.color = Color{1, 0, 0, 1};
  // Nested tags add up: text inside the bold tag keeps the colour of the tag around it, so this
  // run carries both.
  TextRun boldRed = text("!");
  boldRed.color = Color{1, 0, 0, 1};
  boldRed.bold = true;
  TextRun bold = text("now");
  bold.bold = true;
  // Malformed input has fixed outcomes. Unknown tags, a bad colour and an unclosed tag stay in the
  // text as written, while a closing tag is dropped even when nothing opened it, as in the "#zz"
  // case. A line break joins the run it is in and does not split it.
  struct Case {
    const char* in;
    std::vector<TextRun> runs;
  } cases[] = {
      {"plain", {text("plain")}},
      {"Get <sprite=\"ChipLogo\" index=0> x2", {text("Get "), sprite("ChipLogo", 0), text(" x2")}},
      {"<sprite name=\"Card\" index=3>", {sprite("Card", 3)}},
      {"<sprite=2>", {sprite("", 2)}},
      {"x<color=#FF0000>5</color>", {text("x"), red}},
      {"<color=red>5<b>!</b></color>", {red, boldRed}},
      {"<b>now</b> then", {bold, text(" then")}},
      {"a<br>b", {text("a\nb")}},
      {"1 < 2 and <unknown> stays", {text("1 < 2 and <unknown> stays")}},
      {"<color=#zz>x</color>", {text("<color=#zz>x")}},
      {"unclosed <b", {text("unclosed <b")}},
      {"</b>stray close", {text("stray close")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ParseRichText(c.in), c.runs);
  }
  // Sprites and tags vanish but the text around them is untouched, so the spaces on both sides of
  // the sprite remain and make two in a row.
  EXPECT_EQ(StripRichText("Get <sprite=\"ChipLogo\" index=0> <color=#fff>x2</color>"), "Get  x2");
}

TEST_F(UiTest, LabelWrapsAtWordsWithinItsWidth) {
  // A fixed advance of 10 per glyph, whatever the font size, makes widths countable by hand and
  // independent of a real font. TearDown takes it out again.
  SetGlyphAdvance([](char32_t, float, bool, FontStyle) { return 10.0f; });
  Canvas* canvas = MakeCanvas();
  RectLayout* r = Centered("Text", canvas->sceneObject(), {0, 0}, {75, 100});
  auto* label = r->sceneObject()->AddComponent<Label>();
  label->fontSize = 20;
  label->text = "aaa bbb ccc";
  // "aaa bbb" is 7 glyphs, 70 wide, and fits in 75; adding " ccc" would make 110. The space at the
  // break belongs to neither line, so the first measures 70 and the second starts with "ccc".
  // Lines are 24 high at font size 20, a factor of 1.2.
  TextLayout l = label->Layout();
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_FLOAT_EQ(l.lines[0].width, 70);
  EXPECT_EQ(l.lines[1].pieces.front().text, "ccc");
  EXPECT_FLOAT_EQ(l.size.y, 2 * 24);
  // Unwrapped: one line; a sprite without a picture is a square at the font size.
  label->text = "ab <sprite=\"Missing\"> c";
  EXPECT_FLOAT_EQ(label->PreferredSize().x, 20 + 10 + 20 + 10 + 10);
}

// ---- images and sprites ----------------------------------------------------------------------

TEST_F(UiTest, FillPolygonCoversTheFilledPart) {
  Image img;
  img.type = ImageType::Filled;
  // Compares point by point in order, so the starting corner and the winding direction are checked
  // along with the shape. The tolerance absorbs rounding in the radial case.
  auto near = [](const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (glm::length(got[i] - want[i]) > 1e-4f) return false;
    return true;
  };
  img.fillAmount = 0.3f;
  EXPECT_TRUE(near(img.FillPolygon(), {{0, 0}, {0, 1}, {0.3f, 1}, {0.3f, 0}}));
  img.fillMethod = FillMethod::Vertical;
  // Origin 1 fills from the top for the vertical method, so an amount of 0.3 covers y from 0.7 to
  // 1 of the unit square.
  img.fillOrigin = 1;
  EXPECT_TRUE(near(img.FillPolygon(), {{0, 0.7f}, {0, 1}, {1, 1}, {1, 0.7f}}));
  // A quarter turn clockwise from the bottom passes the lower-left corner and stops at the left.
  img.fillMethod = FillMethod::Radial360;
  img.fillOrigin = 0;
  img.fillAmount = 0.25f;
  EXPECT_TRUE(near(img.FillPolygon(), {{0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0.5f}}));
  // Not a number draws nothing, and an amount above 1 gives a four-point shape even though the
  // method is still radial.
  img.SetFillAmount(NAN);
  EXPECT_TRUE(img.FillPolygon().empty());
  img.SetFillAmount(3);
  EXPECT_EQ(img.FillPolygon().size(), 4u);
}

TEST_F(UiTest, SpritesLoadFromPngByNameAndMissesAreLoggedOnce) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("jp_ui_sprites_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sprites");
  // Two rows of three RGBA pixels. The second row has twelve different small values, so a swapped
  // channel or a flipped row would show up in the checks below.
  const unsigned char px[2 * 3 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                       1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11, 12};
  ASSERT_TRUE(stbi_write_png((dir / "sprites" / "ChipLogo.png").c_str(), 3, 2, 4, px, 3 * 4));
  std::string oldDir = Resources::ContentDir();
  Resources::SetContentDir(dir.string());
  // Called after the directory change, so names looked up earlier cannot answer for the new
  // directory.
  UiSprites::Clear();
  LogCapture log;
  auto sp = UiSprites::Find("ChipLogo");
  ASSERT_TRUE(sp);
  EXPECT_EQ(sp->PixelSize(), Vec2(3, 2));
  EXPECT_EQ(sp->texture->pixels[4], 0);  // second pixel is green, rows from the top
  EXPECT_EQ(sp->texture->pixels[5], 255);
  // Byte 12 opens the second row, since three pixels of four bytes fill the first.
  EXPECT_EQ(sp->texture->pixels[12], 1);
  // The second lookup must return the same shared object, not an equal copy.
  EXPECT_EQ(UiSprites::Find("ChipLogo"), sp);
  EXPECT_FALSE(UiSprites::Find("Nope"));
  EXPECT_FALSE(UiSprites::Find("Nope"));
  EXPECT_FALSE(UiSprites::Find("../sprites/ChipLogo"));
  // Three failed lookups but two different names: the repeated "Nope" warns once. The name with
  // "../" is refused although, followed from the sprites folder, it would lead back to the
  // existing picture.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  // A texture field may name the picture's file: it gets the sprite's texture.
  {
    // The inner scope closes the stream, which puts the text on disk before Load reads it.
    std::ofstream file(dir / "logo_material.json");
    file << R"({"type": "Material", "mainTexture": "sprites/ChipLogo.png"})";
  }
  std::string err;
  auto material = Resources::Load<Material>("logo_material.json", &err);
  ASSERT_TRUE(material) << err;
  ASSERT_TRUE(material->mainTexture);
  EXPECT_EQ(material->mainTexture->width, 3);
  Resources::SetContentDir(oldDir);
  fs::remove_all(dir);
}

TEST(SliceTest, CornersKeepTheirSizeAndShrinkTogetherWhenThePanelIsSmaller) {
  // A 96 px sprite with insets left 30, bottom 34, right 30, top 27.
  const Vec2 sprite(96, 96);
  const Vec4 border(30, 34, 30, 27);
  // x and y hold the four cut lines, left to right and bottom to top. For the wide panel the
  // columns are 10, 10 + 30, 210 - 30 and 210.
  struct Case {
    const char* what;
    Rect rect;
    float scale;
    float x[4], y[4];
  };
  // Used when the insets do not fit: opposite corners shrink by one shared factor until they meet.
  // In height that is 30 / 61, so both inner lines fall at about 16.7. The width is worked out
  // separately: 60 units squeezed into 40 turn 30 into 20.
  const float b61 = 30.0f / 61.0f;  // bottom + top = 61 squeezed into 30 units
  const Case cases[] = {
      {"wide panel", Rect(10, 20, 200, 100), 1, {10, 40, 180, 210}, {20, 54, 93, 120}},
      {"tall panel, same corners", Rect(0, 0, 120, 500), 1, {0, 30, 90, 120}, {0, 34, 473, 500}},
      {"half-size corners", Rect(0, 0, 200, 100), 0.5f, {0, 15, 185, 200}, {0, 17, 86.5f, 100}},
      {"narrower and lower than its insets", Rect(0, 0, 40, 30), 1, {0, 20, 20, 40}, {0, 34 * b61, 30 - 27 * b61, 30}},
      {"no size at all", Rect(5, 5, 0, 0), 1, {5, 5, 5, 5}, {5, 5, 5, 5}},
      {"no corners", Rect(0, 0, 200, 100), 0, {0, 0, 200, 200}, {0, 0, 100, 100}},
      {"a scale that is not a number counts as one", Rect(0, 0, 200, 100), NAN, {0, 30, 170, 200}, {0, 34, 73, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SliceGrid g = SliceRect(c.rect, sprite, border, c.scale);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(g.x[i], c.x[i], 1e-3f) << "column edge " << i;
      EXPECT_NEAR(g.y[i], c.y[i], 1e-3f) << "row edge " << i;
    }
    // The sprite is cut at its insets whatever the panel's size.
    EXPECT_FLOAT_EQ(g.u[1], 30.0f / 96);
    // The right and top cuts are measured from the far side: 96 - 30 = 66 and 96 - 27 = 69. Scale
    // and panel size affect x and y but not these.
    EXPECT_FLOAT_EQ(g.u[2], 66.0f / 96);
    EXPECT_FLOAT_EQ(g.v[1], 34.0f / 96);
    EXPECT_FLOAT_EQ(g.v[2], 69.0f / 96);
  }
}

TEST_F(UiTest, SlicedImagesNeedASpriteWithABorder) {
  auto tex = std::make_shared<Texture>();
  tex->width = tex->height = 96;
  tex->pixels.assign(96 * 96 * 4, 255);
  // Both sprites share one texture and differ in their border alone, so that is what decides the
  // outcome below.
  auto bordered = std::make_shared<Sprite>();
  bordered->texture = tex;
  bordered->border = Vec4(30, 34, 30, 27);
  auto plain = std::make_shared<Sprite>();
  plain->texture = tex;
  UiSprites::Register("Bordered", bordered);
  UiSprites::Register("Plain", plain);
  Canvas* canvas = MakeCanvas();
  RectLayout* r = Centered("Panel", canvas->sceneObject(), {0, 0}, {300, 200});
  Image* img = r->sceneObject()->AddComponent<Image>();
  img->spriteName = "Bordered";
  EXPECT_FALSE(img->Slices()) << "a simple image draws its sprite whole";
  img->type = ImageType::Sliced;
  std::optional<SliceGrid> g = img->Slices();
  ASSERT_TRUE(g);
  // The corner keeps its 30 pixels as 30 units while the whole grid spans the 300 wide panel.
  EXPECT_FLOAT_EQ(g->x[1] - g->x[0], 30);
  EXPECT_FLOAT_EQ(g->x[3] - g->x[0], 300);
  img->spriteName = "Plain";
  EXPECT_FALSE(img->Slices()) << "without insets there is nothing to keep";
}

TEST(SpriteDataTest, InsetsAreCheckedAgainstThePicture) {
  struct Case {
    const char* json;
    const char* error;  // empty: accepted
  };
  // Errors are matched as a part of the message. Opposite insets are checked as a sum against the
  // 96 pixel picture, so 50 + 50 fails although neither is too large alone. An object without a
  // border is accepted.
  const Case cases[] = {
      {R"({"border": [30, 34, 30, 27]})", ""},
      {R"({})", ""},
      {R"({"border": [-1, 0, 0, 0]})", "left inset must be a number of pixels, 0 or more"},
      {R"({"border": [50, 0, 50, 0]})", "left + right insets (100) are wider than the picture (96 px)"},
      {R"({"border": [0, 60, 0, 40]})", "bottom + top insets (100) are taller than the picture (96 px)"},
      {R"({"border": [1, 2, 3]})", "\"border\" must be four numbers"},
      {R"({"border": [1, "2", 3, 4]})", "\"border\" must be four numbers"},
      {R"([30, 34, 30, 27])", "expected an object"},
      {R"({"border": )", "parse error"},
  };
  auto tex = std::make_shared<Texture>();
  tex->width = tex->height = 96;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Sprite sp;
    sp.texture = tex;
    // A recognisable starting border, so that a refused file which had already written some of its
    // values would be noticed.
    sp.border = Vec4(1, 1, 1, 1);
    std::string err;
    bool ok = ApplySpriteData(c.json, sp, err);
    if (!*c.error) {
      EXPECT_TRUE(ok) << err;
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(sp.border, Vec4(1, 1, 1, 1)) << "a refused file leaves the sprite as it was";
  }
  std::string err;
  // JSON has no way to write a NaN, so this case goes straight to the check that takes numbers.
  EXPECT_FALSE(CheckSpriteBorder(Vec4(NAN, 0, 0, 0), Vec2(96), err));
}

// Sprite names a content file uses: images' spriteName and the sprite tags of label texts.
static void CollectSpriteNames(const Json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    for (const auto& [k, v] : j.items()) {
      if (k == "spriteName" && v.is_string() && !v.get<std::string>().empty()) out.insert(v.get<std::string>());
      if (k == "text" && v.is_string())
        for (const TextRun& run : ParseRichText(v.get<std::string>()))
          if (run.kind == TextRun::Kind::Sprite && !run.spriteName.empty()) out.insert(run.spriteName);
      CollectSpriteNames(v, out);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) CollectSpriteNames(v, out);
  }
}

TEST_F(UiTest, EverySpriteContentNamesExistsWithItsInsets) {
  namespace fs = std::filesystem;
  const fs::path content = JP_CONTENT_DIR;
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(content))
    if (e.is_regular_file() && e.path().extension() == ".json") {
      std::ifstream in(e.path());
      // With exceptions turned off, text that does not parse comes back as a discarded value. It
      // is neither object nor array, so it adds no names.
      CollectSpriteNames(Json::parse(in, nullptr, false), names);
    }
  // Has to run before the next loop. That one adds names from the sprite data files themselves,
  // after which a picture that no content uses would pass this check.
  for (const char* skin : {"ui_panel", "ui_button", "icon_coin", "icon_visitor", "icon_quests", "icon_calendar", "icon_manager",
                           "icon_settings", "icon_sound"})
    EXPECT_TRUE(names.count(skin)) << skin << " is drawn by the tool but no content uses it";
  // Every picture's data names a picture beside it.
  for (const auto& e : fs::directory_iterator(content / "sprites"))
    if (e.path().extension() == ".json") names.insert(e.path().stem().string());
  std::string oldDir = Resources::ContentDir();
  Resources::SetContentDir(content.string());
  UiSprites::Clear();
  LogCapture log;
  for (const std::string& name : names) {
    auto sp = UiSprites::Find(name);
    EXPECT_TRUE(sp) << name;
  }
  // Finding a sprite is not enough: a problem reported while loading its picture or its inset data
  // must fail the test too.
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
  for (const char* sliced : {"ui_panel", "ui_button"}) {
    auto sp = UiSprites::Find(sliced);
    ASSERT_TRUE(sp);
    EXPECT_GT(sp->border.x, 0) << sliced << " has no insets";
  }
  UiSprites::Clear();
  Resources::SetContentDir(oldDir);
}

// ---- pointer routing -------------------------------------------------------------------------

struct RoutingTest : UiTest {
  // Member order matters here, as later initialisers use earlier ones: the button needs its
  // rectangle and the rectangle needs the canvas. Input is switched to the script before a frame
  // runs, so no real device takes part.
  ScriptedInputSource& script = app.input().UseScripted();
  WorldReader* world = scene.CreateObject("World")->AddComponent<WorldReader>();
  Canvas* canvas = MakeCanvas();
  // Centre of a 1080 x 1920 screen, 200 x 100.
  RectLayout* buttonRect = Centered("Button", canvas->sceneObject(), {0, 0}, {200, 100});
  Button* button = buttonRect->sceneObject()->AddComponent<Button>();
  PointerLog* log = buttonRect->sceneObject()->AddComponent<PointerLog>();
  int clicks = 0;
  void SetUp() override {
    UiTest::SetUp();
    button->onClick.Add([this] { clicks++; });
  }
  // Presses at atFrame, holds for two frames and releases at atFrame + 3, then runs up to frame
  // atFrame + 5 so the click has been handled on return. atFrame must lie after the current frame;
  // a second tap in a test therefore passes a later number.
  void Tap(Vec2 p, std::uint64_t atFrame) {
    script.Finger(0, atFrame).Press(p).Hold(2).Release();
    app.RunFrames(static_cast<int>(atFrame + 5 - app.time().frameCount));
  }
};

TEST_F(RoutingTest, TouchBeganOnButtonClicksItAndIsHiddenFromTheWorld) {
  // The button covers x 440 to 640 and y 910 to 1010, so this point is inside it but off its
  // centre.
  script.Finger(0, 1).Press({560, 950}).Hold(1);
  app.Frame();
  EXPECT_TRUE(app.input().GetTouch(0).claimedByUi);
  EXPECT_TRUE(app.input().IsPointerOverUi());
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(log->downs, 1);
  script.ReleaseAt(3, {560, 950});
  // Runs frames 2 to 4, past the release scripted for frame 3. The listener and the log on the
  // same object must both see the single click.
  app.RunFrames(3);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(log->ups, 1);
  EXPECT_EQ(log->clicks, 1);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(world->framesWithTouch, 0);
  EXPECT_EQ(world->presses, 0);
}

TEST_F(RoutingTest, TouchBeganOffButtonSteersTheWorld) {
  Tap({100, 100}, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log->downs, 0);
  EXPECT_EQ(world->presses, 1);
  EXPECT_EQ(world->framesWithTouch, 4);  // began, two held, ended
}

TEST_F(RoutingTest, VirtualFingerFromKeysSteersEvenOverAButton) {
  // The position is the centre of the button, yet the finger flagged by the last argument passes
  // the UI by: no down arrives there, and the world gets the press.
  script.PressAt(1, {540, 960}, 7, true);
  script.ReleaseAt(3, {540, 960}, 7);
  app.RunFrames(4);
  EXPECT_EQ(log->downs, 0);
  EXPECT_EQ(world->presses, 1);
  EXPECT_FALSE(app.input().IsPointerOverUi());
}

TEST_F(RoutingTest, ReleaseOffTheButtonOrCancelGivesUpWithoutClick) {
  // Two gestures, on frames 1 to 5 and 10 to 12, both started on the button. Leaving it before the
  // release and being cancelled end the same way: the object gets its up event, so nothing stays
  // pressed, but no click.
  script.Finger(0, 1).Press({540, 960}).DragTo({900, 300}, 3).Release();
  script.Finger(0, 10).Press({540, 960}).Hold(1).Cancel();
  app.RunFrames(15);
  EXPECT_EQ(log->downs, 2);
  EXPECT_EQ(log->ups, 2);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(world->framesWithTouch, 0);  // it began on the button, so it stays the UI's
}

TEST_F(RoutingTest, TopmostElementTakesThePressAndInteractableFalseBlocksClick) {
  // Created after the button and as large as the screen, so it lies on top of it. The press goes
  // to this one object and does not reach the button underneath.
  auto* cover = Centered("Cover", canvas->sceneObject(), {0, 0}, {1080, 1920})->sceneObject();
  auto* backdrop = cover->AddComponent<Image>();
  backdrop->raycastTarget = true;
  auto* coverLog = cover->AddComponent<PointerLog>();
  Tap({540, 960}, 1);
  EXPECT_EQ(coverLog->clicks, 1);
  EXPECT_EQ(log->downs, 0);
  scene.Destroy(cover);
  button->interactable = false;
  Tap({540, 960}, 10);
  EXPECT_EQ(log->clicks, 1);  // delivered, but the button refuses to act
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(world->presses, 0);
}

TEST_F(RoutingTest, DragInsideScrollAreaScrollsInsteadOfClicking) {
  // A 400 x 400 viewport over a 400 x 1000 list whose top starts at the viewport's top.
  RectLayout* view = Centered("View", canvas->sceneObject(), {0, 0}, {400, 400});
  auto* scroll = view->sceneObject()->AddComponent<ScrollArea>();
  RectLayout* content = MakeRect("Content", view->sceneObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = Ref<RectLayout>(content);
  buttonRect->transform()->SetParent(content->transform(), false);
  // Hangs the button 100 units below the top of the list. The viewport's top is at 960 + 200 =
  // 1160, which puts the button's centre at 1060.
  buttonRect->anchorMin = buttonRect->anchorMax = {0.5f, 1};
  buttonRect->anchoredPosition = {0, -100};
  int changes = 0;
  scroll->onValueChanged.Add([&] { changes++; });
  app.Frame();
  // The first frame settles the layout and may itself report a change, so counting starts after
  // it.
  changes = 0;
  // The button sits at y = 960 + 200 - 100; drag it 150 px up.
  script.Finger(0, 2).Press({540, 1060}).DragTo({540, 1210}, 5).Release();
  app.RunFrames(8);
  // The button does get the press. Once the drag turns into scrolling it receives an up, and the
  // later release gives no click.
  EXPECT_EQ(log->downs, 1);
  EXPECT_EQ(log->ups, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(changes, 0);
  // The finger moved the list 150 px; inertia carries it on a little after the release.
  EXPECT_GE(content->anchoredPosition.y, 150 - 1e-3);
  EXPECT_LT(content->anchoredPosition.y, 250);
  // The list can travel 1000 - 400 = 600 units, so 150 leaves it strictly between the ends, with 1
  // standing for the top.
  EXPECT_GT(scroll->NormalizedPosition().y, 0);
  EXPECT_LT(scroll->NormalizedPosition().y, 1);
}

TEST_F(RoutingTest, WheelOverAScrollAreaScrollsItWithinItsContent) {
  RectLayout* view = Centered("View", canvas->sceneObject(), {0, 0}, {400, 400});
  auto* scroll = view->sceneObject()->AddComponent<ScrollArea>();
  RectLayout* content = MakeRect("Content", view->sceneObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = Ref<RectLayout>(content);
  scroll->wheelStep = 100;
  app.Frame();
  // A step is 100 units and takes full effect in the next frame: -2 gives 200. The later -20 asks
  // for 2000 more but stops at 1000 - 400 = 600, and one notch up from there gives 500.
  script.Scroll({540, 960}, {0, -2});  // two notches down: the list moves up by two steps
  app.Frame();
  EXPECT_NEAR(content->anchoredPosition.y, 200, 1e-3);
  script.Scroll({540, 960}, {0, -20});  // far past the end: stops at the bottom of the list
  app.Frame();
  EXPECT_NEAR(content->anchoredPosition.y, 600, 1e-3);
  script.Scroll({100, 100}, {0, 3});  // outside the viewport: nothing scrolls
  app.Frame();
  EXPECT_NEAR(content->anchoredPosition.y, 600, 1e-3);
  script.Scroll({540, 960}, {0, 1});
  app.Frame();
  EXPECT_NEAR(content->anchoredPosition.y, 500, 1e-3);
  EXPECT_EQ(clicks, 0);
}

TEST_F(RoutingTest, ButtonOnAWorldCanvasTakesTouchesThroughTheMainCamera) {
  SceneObject* camObj = scene.CreateObject("Camera");
  // Camera::Main() is used below to find this camera, so the tag must be set before the touch is
  // routed.
  camObj->tag = "MainCamera";
  camObj->AddComponent<Camera>();
  camObj->transform().SetPosition(Vec3(0, 0, -10));
  auto* wc = MakeCanvas("WorldCanvas");
  wc->renderMode = CanvasRenderMode::WorldSpace;
  // At 0.01 the 400 unit canvas is 4 world units wide, and the button, 100 units to the right,
  // sits at x = 1 in front of the camera at z = -10.
  wc->transform()->SetLocalScale(Vec3(0.01f));
  wc->GetComponent<RectLayout>()->sizeDelta = {400, 400};
  RectLayout* r = Centered("WorldButton", wc->sceneObject(), {100, 0}, {100, 100});
  auto* wlog = r->sceneObject()->AddComponent<PointerLog>();
  r->sceneObject()->AddComponent<Button>();
  // Settles the layout under the scaled canvas first. The touch point is then projected through
  // the camera itself, so the test does not depend on the field of view. Frame 1 is used up here,
  // hence the tap at 2.
  app.Frame();
  Vec3 s = Camera::Main()->WorldToScreenPoint(r->transform()->position());
  Tap(Vec2(s), 2);
  EXPECT_EQ(wlog->clicks, 1);
  EXPECT_EQ(world->presses, 0);
}

// ---- scroll areas, sliders, joysticks --------------------------------------------------------

TEST_F(UiTest, ScrollAreaRaisesValueChangedWhenCodeMovesIt) {
  Canvas* canvas = MakeCanvas();
  RectLayout* view = Centered("View", canvas->sceneObject(), {0, 0}, {400, 400});
  auto* scroll = view->sceneObject()->AddComponent<ScrollArea>();
  RectLayout* content = MakeRect("Content", view->sceneObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = Ref<RectLayout>(content);
  int changes = 0;
  scroll->onValueChanged.Add([&] { changes++; });
  app.RunFrames(2);
  changes = 0;
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);  // top of the list
  scroll->SetVerticalNormalizedPosition(0);
  // The event is raised inside the setter and does not wait for a frame. The following frame must
  // not report the same move again.
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(content->anchoredPosition.y, 600, 1e-3);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-5);
  app.Frame();
  EXPECT_EQ(changes, 1);  // nothing moved since
  content->anchoredPosition.y = 300;  // code writing the content directly
  app.Frame();
  EXPECT_EQ(changes, 2);
  // Half of the 600 units of travel: 1 - 300 / 600.
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.5f, 1e-5);
  content->anchoredPosition.y = 5000;  // past the end: clamped back
  app.Frame();
  EXPECT_NEAR(content->anchoredPosition.y, 600, 1e-3);
  scroll->SetVerticalNormalizedPosition(0);
  // The third change came from the frame that clamped 5000 back, since that moved the list from
  // 300 to 600.
  EXPECT_EQ(changes, 3);  // already there: no change to report
}

// A scroll area that has come to rest skips its frames only while nothing it reads changed: a
// rect above it, its content or its viewport changing is still seen in the next frame.
TEST_F(UiTest, RestingScrollAreaFollowsChangesAboveAndInItsContent) {
  Canvas* canvas = MakeCanvas();
  RectLayout* panel = Centered("Panel", canvas->sceneObject(), {0, 0}, {400, 400});
  RectLayout* view = MakeRect("View", panel->sceneObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* scroll = view->sceneObject()->AddComponent<ScrollArea>();
  RectLayout* content = MakeRect("Content", view->sceneObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = Ref<RectLayout>(content);
  int changes = 0;
  scroll->onValueChanged.Add([&] { changes++; });
  struct Case {
    const char* name;
    std::function<void()> change;
    float contentY;  // after the next frame; it starts at the bottom of the list, 600
    int changes;
  };
  // The limit is content height less viewport height: 1000 - 800 = 200 in the first case, 700 -
  // 400 = 300 in the second. In the third the viewport is 200 tall, so the offset of 600 is still
  // allowed, but the range is now 800 and the normalized position goes from 0 to 0.25, which
  // counts as a change.
  const Case cases[] = {
      {"the panel above grows", [&] { panel->sizeDelta = {400, 800}; }, 200, 1},
      {"the content shrinks", [&] { content->sizeDelta.y = 700; }, 300, 1},
      {"the viewport gives up its lower half", [&] { view->anchorMin = {0, 0.5f}; }, 600, 1},
      // Clamped back where it was: nothing to report.
      {"code moves the content past its end", [&] { content->anchoredPosition.y = 900; }, 600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case. The frame has to come before the position is set, so that the
    // bottom is worked out for the full 600 range, and the three frames after it bring the area to
    // rest.
    panel->sizeDelta = {400, 400};
    view->anchorMin = {0, 0};
    content->sizeDelta.y = 1000;
    app.Frame();
    scroll->SetVerticalNormalizedPosition(0);
    app.RunFrames(3);
    ASSERT_NEAR(content->anchoredPosition.y, 600, 1e-3);
    // Restoring the start state can raise events of its own, and those must not count towards the
    // case.
    changes = 0;
    c.change();
    app.Frame();
    EXPECT_NEAR(content->anchoredPosition.y, c.contentY, 1e-3);
    EXPECT_EQ(changes, c.changes);
    app.RunFrames(2);
    EXPECT_EQ(changes, c.changes);  // at rest again
  }
}

// A fit that has come to rest follows the room it is given and its own settings.
TEST_F(UiTest, RestingFitFollowsItsRoomAndSettings) {
  Canvas* canvas = MakeCanvas();
  RectLayout* room = Centered("Room", canvas->sceneObject(), {0, 0}, {600, 600});
  RectLayout* popup = Centered("Popup", room->sceneObject(), {0, 0}, {500, 500});
  auto* fit = popup->sceneObject()->AddComponent<FitInParent>();
  struct Step {
    const char* name;
    std::function<void()> change;
    float scale;
  };
  // The steps build on each other. Room is counted from the centre: half of 300 less a margin of
  // 16 is 134 a side, so 268 / 500 = 0.536. In a room of 600 there would be space for 568, but the
  // scale stays at 1 and does not enlarge the popup. With a margin of 100 it becomes 400 / 500 =
  // 0.8.
  const Step steps[] = {
      {"room to spare", [] {}, 1},
      {"the room shrinks", [&] { room->sizeDelta = {300, 300}; }, (150.0f - 16) * 2 / 500},
      {"the room comes back", [&] { room->sizeDelta = {600, 600}; }, 1},
      {"a wider margin", [&] { fit->margin = 100; }, (300.0f - 100) * 2 / 500},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    app.RunFrames(3);
    EXPECT_NEAR(popup->transform()->localScale().x, s.scale, 1e-5);
    EXPECT_EQ(popup->sizeDelta, Vec2(500, 500));  // the scale was enough: nothing cut
  }
}

TEST_F(UiTest, SliderClampsRoundsAndNotifies) {
  auto* slider = scene.CreateObject("Slider")->AddComponent<Slider>();
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  int changes = 0;
  slider->onValueChanged.Add([&] { changes++; });
  // 3.6 rounds to 4 and notifies. 4.2 rounds to 4 again and stays silent, as the comparison is
  // made on the rounded value. 99 is cut to 10 and gives the second notification.
  slider->SetValue(3.6f);
  EXPECT_EQ(slider->value, 4);
  slider->SetValue(4.2f);
  EXPECT_EQ(changes, 1);  // rounds to the same value
  slider->SetValue(99);
  EXPECT_EQ(slider->value, 10);
  slider->SetValueWithoutNotify(0);
  EXPECT_EQ(changes, 2);
  LogCapture log;
  // Not a number must not end up in value: it stays at 0 and a warning naming the slider is
  // logged.
  slider->SetValue(NAN);
  EXPECT_EQ(slider->value, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Slider"));
}

TEST_F(UiTest, JoystickIsZeroUntilAFingerDrivesIt) {
  auto& script = app.input().UseScripted();
  Canvas* canvas = MakeCanvas();
  RectLayout* r = Centered("Stick", canvas->sceneObject(), {0, 0}, {200, 200});
  auto* stick = r->sceneObject()->AddComponent<Joystick>();
  app.Frame();
  EXPECT_EQ(stick->Direction(), Vec2(0));
  // Press on frame 2, one drag on each of frames 3 and 4, hold on 5 and release on 6. The frame
  // runs below stop after the first drag, the second drag and the release.
  script.Finger(0, 2).Press({540, 960}).DragTo({590, 960}, 1).DragTo({540, 2000}, 1).Hold(1).Release();
  app.RunFrames(2);
  // The stick is 200 wide, so its reach is 100, and 50 pixels to the right give 0.5. The next drag
  // ends 1040 pixels above the centre and is cut to length 1.
  EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-4);
  app.Frame();
  EXPECT_NEAR(stick->Direction().y, 1.0f, 1e-4);  // clamped to length 1
  app.RunFrames(2);
  EXPECT_EQ(stick->Direction(), Vec2(0));
}

}  // namespace
