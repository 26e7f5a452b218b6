/*
 * Turns UI graphics into coloured, textured quads, with corners moved to world space on the CPU.
 * BeginFrame has to run before the frame's first Append, because it gathers the button tints that
 * Append looks up by graphic. Append then picks the image or the text path. AppendText takes its
 * layout, matrix and style from the caller, so text can also be drawn outside the UI list, as
 * world labels are. Image and inline sprite quads set the batch's texture just before they are
 * added.
 */
#include "client/canvas_drawer.hpp"

#include "engine/scene/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/ui_sprites.hpp"
#include "engine/ui/world_label.hpp"

namespace client {
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {
// The point lies in the graphic's own plane, z = 0; w = 1 lets the matrix's translation apply.
Vec3 Apply(const engine::Mat4& m, float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); }

// Texture coordinates of a point (0..1 over the sprite, origin lower-left) inside its texture.
Vec2 SpriteUv(const engine::Sprite* sprite, const GlTexture* tex, Vec2 p) {
  // Without a usable texture size the point maps to the full 0..1 range, with v still flipped.
  if (!sprite || !tex || tex->width <= 0 || tex->height <= 0) return Vec2(p.x, 1 - p.y);
  // In a 128 x 128 texture, a rect at (64, 32) of size 16 x 16 puts the sprite's lower-left corner
  // at u = 64/128 = 0.5 and v = (32 + 16)/128 = 0.375, and its upper-left corner at v = 0.25.
  Vec4 r = sprite->rect;
  float tw = static_cast<float>(tex->width), th = static_cast<float>(tex->height);
  // A rect without a positive size stands for the whole texture; written as a negation, the test
  // catches NaN too.
  if (!(r.z > 0) || !(r.w > 0)) r = Vec4(0, 0, tw, th);
  // Rows are stored from the top: the sprite's bottom edge is its rect's last row.
  return Vec2((r.x + p.x * r.z) / tw, (r.y + (1 - p.y) * r.w) / th);
}
}  // namespace

engine::Color Multiply(const engine::Color& a, const engine::Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void CanvasDrawer::BeginFrame(engine::Scene& scene) {
  // Keys are plain addresses, so the map is rebuilt each time: a tint must not outlive its graphic
  // or a button that has been switched off. If two buttons share a target, the later one in the
  // list wins.
  tints_.clear();
  for (engine::Button* b : scene.FindObjectsOfType<engine::Button>()) {
    if (!b->isActiveAndEnabled()) continue;
    if (const engine::Graphic* g = b->TargetGraphic()) tints_[g] = b->CurrentTint();
  }
}

engine::Color CanvasDrawer::TintOf(const engine::Graphic* g) const {
  auto it = tints_.find(g);
  // White leaves the colour unchanged when multiplied.
  return it == tints_.end() ? engine::Color{1, 1, 1, 1} : it->second;
}

void CanvasDrawer::Append(QuadBatch& batch, const engine::UiDrawItem& item) {
  const engine::Graphic* g = item.graphic;
  if (!g || !g->transform()) return;
  engine::Mat4 toWorld = g->transform()->localToWorld();
  engine::Color tint = TintOf(g);
  // Graphics that are neither images nor labels add nothing.
  if (auto* image = dynamic_cast<const engine::Image*>(g)) {
    AppendImage(batch, *image, toWorld, tint);
  } else if (auto* label = dynamic_cast<const engine::Label*>(g)) {
    if (dynamic_cast<const engine::WorldLabel*>(g)) return;  // drawn in the world pass
    TextStyle style;
    style.tint = tint;
    AppendText(batch, *label, label->Layout(), toWorld, style);
  }
}

void CanvasDrawer::AppendImage(QuadBatch& batch, const engine::Image& image, const engine::Mat4& toWorld, const engine::Color& tint) {
  std::vector<Vec2> poly = image.FillPolygon();
  // Fewer than three corners enclose no area.
  if (poly.size() < 3) return;
  engine::Color color = Multiply(image.DrawColor(), tint);
  if (!(color.a > 0.001f)) return;
  std::shared_ptr<engine::Sprite> sprite = image.ResolvedSprite();
  const GlTexture* tex = sprite && sprite->texture ? textures_.Get(sprite->texture, false) : nullptr;
  // With no texture of its own the image takes the white one, so the vertex colour shows as it is.
  batch.SetTexture(tex ? tex->id() : textures_.White().id());
  // A sliced image is drawn as a 3 x 3 grid from its own edges; the polygon above then only
  // decides whether anything is drawn.
  if (std::optional<engine::SliceGrid> g = image.Slices()) {
    const std::uint32_t packed = PackColor(color);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Skips cells with no width or height, such as those of a border that is zero.
        if (!(g->x[i + 1] > g->x[i]) || !(g->y[j + 1] > g->y[j])) continue;
        // Corners run lower-left, lower-right, upper-right, upper-left, and the texture
        // coordinates below must keep the same order.
        Vec3 p[4] = {Apply(toWorld, g->x[i], g->y[j]), Apply(toWorld, g->x[i + 1], g->y[j]),
                     Apply(toWorld, g->x[i + 1], g->y[j + 1]), Apply(toWorld, g->x[i], g->y[j + 1])};
        Vec2 uv[4] = {SpriteUv(sprite.get(), tex, {g->u[i], g->v[j]}), SpriteUv(sprite.get(), tex, {g->u[i + 1], g->v[j]}),
                      SpriteUv(sprite.get(), tex, {g->u[i + 1], g->v[j + 1]}), SpriteUv(sprite.get(), tex, {g->u[i], g->v[j + 1]})};
        batch.Quad(p, uv, packed);
      }
    return;
  }
  engine::Rect r = image.DrawRect();
  std::vector<Vec3> pos;
  std::vector<Vec2> uv;
  pos.reserve(poly.size());
  uv.reserve(poly.size());
  for (Vec2 p : poly) {
    // Polygon points are fractions of the draw rect: with x = -50 and width 100, a point at 0.25
    // lands at -25.
    pos.push_back(Apply(toWorld, r.x + p.x * r.width, r.y + p.y * r.height));
    uv.push_back(SpriteUv(sprite.get(), tex, p));
  }
  batch.Fan(pos, uv, PackColor(color));
}

void CanvasDrawer::AppendText(QuadBatch& batch, const engine::Label& label, const engine::TextLayout& layout,
                              const engine::Mat4& toWorld, const TextStyle& style) {
  if (!font_.loaded() || layout.lines.empty()) return;
  const std::vector<engine::TextRun>& runs = label.Runs();
  const engine::Color base = Multiply(label.DrawColor(), style.tint);
  if (!(base.a > 0.001f)) return;
  const float size = label.fontSize;
  const float outline = style.outlinePixels > 0 ? font_.OutlineWidth(style.outlinePixels, size) : 0;
  engine::Color outlineColor = style.outline;
  // The outline fades with the text: an outline alpha of 0.6 on text at 0.5 gives 0.3.
  outlineColor.a *= base.a;
  const std::uint32_t packedOutline = PackColor(outlineColor);
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const engine::TextLine& line = layout.lines[li];
    Vec2 origin = label.LineOrigin(layout, static_cast<int>(li));
    // Splits the spare line height evenly: a line height of 48 and a size of 40 leave 4 units
    // below the text.
    const float lineBottom = origin.y + (layout.lineHeight - size) * 0.5f;
    for (const engine::TextPiece& piece : line.pieces) {
      if (piece.run < 0 || piece.run >= static_cast<int>(runs.size())) continue;
      const engine::TextRun& run = runs[static_cast<std::size_t>(piece.run)];
      // Each piece starts from its own laid-out position, so a skipped piece leaves a gap and
      // doesn't shift those after it.
      float x = origin.x + piece.x;
      const bool title = run.style == engine::FontStyle::Title;
      // Centre the face's height inside the line box.
      const float baseline = lineBottom - font_.descent(title) * size;
      if (run.kind == engine::TextRun::Kind::Sprite) {
        std::shared_ptr<engine::Sprite> sprite = engine::UiSprites::Find(run.spriteName, true);
        const GlTexture* tex = sprite && sprite->texture ? textures_.Get(sprite->texture, false) : nullptr;
        if (!tex) continue;
        batch.SetTexture(tex->id());
        float y0 = lineBottom, y1 = y0 + size;
        Vec3 p[4] = {Apply(toWorld, x, y0), Apply(toWorld, x + piece.width, y0), Apply(toWorld, x + piece.width, y1),
                     Apply(toWorld, x, y1)};
        Vec2 uv[4] = {SpriteUv(sprite.get(), tex, {0, 0}), SpriteUv(sprite.get(), tex, {1, 0}), SpriteUv(sprite.get(), tex, {1, 1}),
                      SpriteUv(sprite.get(), tex, {0, 1})};
        // An inline sprite keeps its own colours apart from the tint; of the label's colour only
        // the alpha counts, so it fades with the text.
        engine::Color white{style.tint.r, style.tint.g, style.tint.b, base.a};
        batch.Quad(p, uv, PackColor(white));
        continue;
      }
      engine::Color c = base;
      if (run.color) {
        // A run's colour replaces the label's, but the label's alpha still applies: an opaque run
        // in a label at 0.5 is drawn at 0.5 under an opaque tint.
        c = Multiply(*run.color, style.tint);
        c.a *= label.DrawColor().a;
      }
      const std::uint32_t packed = PackColor(c);
      // Italics are sheared about the baseline: a point 10 units above it moves 2 to the right, a
      // point below it moves left.
      const float slant = run.italic ? 0.2f : 0.0f;
      for (char32_t cp : engine::DecodeUtf8(piece.text)) {
        const Font::Glyph& g = font_.Get(cp, run.bold, title);
        // A glyph with nothing to draw still advances x below.
        if (g.visible) {
          float gx0 = x + g.x0 * size, gx1 = x + g.x1 * size;
          // Glyph offsets grow downwards while label units grow upwards, hence the subtraction: y0
          // = -0.7 at size 40 puts the top 28 above the baseline.
          float top = baseline - g.y0 * size, bottom = baseline - g.y1 * size;
          float st = slant * (top - baseline), sb = slant * (bottom - baseline);
          Vec3 p[4] = {Apply(toWorld, gx0 + sb, bottom), Apply(toWorld, gx1 + sb, bottom), Apply(toWorld, gx1 + st, top),
                       Apply(toWorld, gx0 + st, top)};
          Vec2 uv[4] = {{g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}, {g.u0, g.v0}};
          batch.Quad(p, uv, packed, packedOutline, Vec2(1, outline));
        }
        // The same advance the layout used, so pieces line up with what was measured.
        x += engine::GlyphAdvanceOf(cp, size, run.bold, run.style);
      }
    }
  }
}

}  // namespace client
