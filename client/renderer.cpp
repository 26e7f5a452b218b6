/*
 * Draws a whole frame: the cameras' views go into an offscreen target, the post pass turns that
 * into the window's picture, and screen canvases and toasts are blended on top. Init has to
 * succeed before anything is drawn; fonts may be loaded ahead of it, and drawing goes on without
 * them. One quad batch is shared by the scene pass, the overlay and the progress screen, so each
 * use begins and ends its own batch. Toasts wait in a queue and are timed by a clock that Draw
 * moves on.
 */
#include "client/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "client/canvas_drawer.hpp"
#include "client/font.hpp"
#include "client/particle_pass.hpp"
#include "client/gl.hpp"
#include "client/pass_timer.hpp"
#include "client/post_pass.hpp"
#include "client/quad_batch.hpp"
#include "client/scene_pass.hpp"
#include "client/texture_cache.hpp"
#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/post_process_stack.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text_layout.hpp"

namespace client {
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr double kToastSeconds = 4.5;

// Looks in the content's own fonts folder first, then among the system's TrueType fonts, and
// returns an empty string when neither has the file.
std::string FindFont(const std::string& contentDir, const char* file, const char* systemDir = "dejavu") {
  namespace fs = std::filesystem;
  // With an error code, exists() reports an unreadable path as missing instead of throwing.
  std::error_code ec;
  if (!contentDir.empty()) {
    fs::path p = fs::path(contentDir) / "fonts" / file;
    if (fs::exists(p, ec)) return p.string();
  }
  fs::path system = fs::path("/usr/share/fonts/truetype") / systemDir / file;
  if (fs::exists(system, ec)) return system.string();
  return "";
}

constexpr int kCornerTexture = 64;

// A white disc in a square; drawn in nine slices it gives rounded rectangles of any size.
std::vector<unsigned char> RoundCorner(int size) {
  // Colour stays white even where alpha is 0, so filtering across the rim brings in no dark
  // fringe.
  std::vector<unsigned char> px(static_cast<std::size_t>(size * size) * 4, 255);
  float r = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
      // Alpha falls from 1 to 0 over one pixel around the rim. At size 64 the middle of the left
      // edge lies 31.5 from the centre and gets 32 - 31.5 + 0.5, about 1, while the corner pixel
      // lies 44.5 away and gets 0.
      float a = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      px[static_cast<std::size_t>(y * size + x) * 4 + 3] = static_cast<unsigned char>(std::lround(a * 255));
    }
  return px;
}
}  // namespace

// Members are built in the order they are declared, and canvas and scenePass take references to
// members above them, so those have to stay above.
struct Renderer::Impl {
  Font font;
  TextureCache textures;
  QuadBatch quads;
  CanvasDrawer canvas{font, textures};
  PassTimer timer;
  ScenePass scenePass{canvas, textures, font, quads, timer};
  PostPass post;
  ParticlePass particles;
  Framebuffer sceneTarget;
  GlTexture corner;
  RenderStats stats;
  bool warnedNoCamera = false;
  bool fontsTried = false;
  struct Toast {
    std::string title, text;
    // Negative until the toast is first drawn.
    double shownAt = -1;
  };
  std::deque<Toast> toasts;
  double clock = 0;

  void DrawToast(float w, float h);
  void RoundedRect(const engine::Rect& r, float radius, const engine::Color& color);
  // Draws the flat quads gathered since quads.Begin over the picture, blended.
  void EndOverlay();
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// This body runs before impl_ is destroyed, so the callback that points at the font is removed
// while the font still exists.
Renderer::~Renderer() {
  // Layout must not reach into a font that is gone.
  engine::SetGlyphAdvance(nullptr);
}

bool Renderer::LoadFonts(const std::string& contentDir) {
  Impl& m = *impl_;
  // Set before the attempt, so Init does not search again even if this one fails.
  m.fontsTried = true;
  std::string regular = FindFont(contentDir, "DejaVuSans.ttf");
  std::string bold = FindFont(contentDir, "DejaVuSans-Bold.ttf");
  // Titles and numbers in a rounded face; without it they read in the body face.
  std::string titleRegular = FindFont(contentDir, "Comfortaa-Regular.ttf", "comfortaa");
  std::string titleBold = FindFont(contentDir, "Comfortaa-Bold.ttf", "comfortaa");
  if (titleRegular.empty())
    engine::Log::Warning("Renderer: Comfortaa-Regular.ttf not found (install fonts-comfortaa); titles and numbers use DejaVu Sans");
  std::string error;
  // Only the regular face is required; bold and title paths are passed on even when empty.
  if (regular.empty() || !m.font.Load(regular, bold, error, titleRegular, titleBold)) {
    engine::Log::Error("Renderer: no text font (" + (regular.empty() ? std::string("DejaVuSans.ttf not found; install fonts-dejavu-core") : error) +
                       "); labels are not drawn");
    return false;
  }
  return true;
}

bool Renderer::Init(const std::string& contentDir, std::string& error) {
  Impl& m = *impl_;
  // Stops at the first part that fails and leaves that part's message in `error`. Missing fonts,
  // by contrast, do not fail Init.
  if (!m.quads.Init(error) || !m.scenePass.Init(error) || !m.particles.Init(error) || !m.post.Init(error)) return false;
  if (!m.fontsTried) LoadFonts(contentDir);
  if (m.font.loaded()) {
    Font* font = &m.font;
    // Text layout in the engine measures with the same font that draws. The advance is per unit of
    // font size, hence the multiplication, and the captured pointer is only good while this
    // renderer lives.
    engine::SetGlyphAdvance([font](char32_t cp, float size, bool isBold, engine::FontStyle style) {
      return font->Advance(cp, isBold, style == engine::FontStyle::Title) * size;
    });
  }
  auto corner = RoundCorner(kCornerTexture);
  m.corner.Upload(kCornerTexture, kCornerTexture, corner.data(), true, false);
  return true;
}

const RenderStats& Renderer::stats() const { return impl_->stats; }

void Renderer::SetTransparentDraw(std::function<void(const View& view)> draw) { impl_->scenePass.SetTransparentDraw(std::move(draw)); }

void Renderer::SetPassTiming(bool on) {
  impl_->timer.SetEnabled(on);
  impl_->timer.Reset();
}

std::string Renderer::PassTimings() const {
  const PassTimer& t = impl_->timer;
  // Nothing to report while timing is off or before a frame has been counted.
  if (!t.enabled() || t.frames() == 0) return "";
  std::string out = "GPU time per frame:";
  double total = 0;
  char buf[64];
  for (int p = 0; p < static_cast<int>(Pass::Count); ++p) {
    double ms = t.AverageMs(static_cast<Pass>(p));
    total += ms;
    std::snprintf(buf, sizeof buf, " %s %.2f ms,", PassName(static_cast<Pass>(p)), ms);
    out += buf;
  }
  std::snprintf(buf, sizeof buf, " total %.2f ms", total);
  return out + buf;
}

void Renderer::ShowToast(const std::string& title, const std::string& text) {
  // The queue never grows past eight: a ninth toast replaces the eighth and leaves the one on
  // screen alone.
  if (impl_->toasts.size() >= 8) impl_->toasts.pop_back();  // a burst keeps its first few
  impl_->toasts.push_back({title, text, -1});
}

void Renderer::Impl::RoundedRect(const engine::Rect& r, float radius, const engine::Color& color) {
  // Round corners on both axes: the radius fits the shorter side.
  radius = std::max(std::min({radius, r.width * 0.5f, r.height * 0.5f}), 0.0f);
  // The disc's quarters are the corners, drawn `radius` wide.
  const float half = static_cast<float>(kCornerTexture) * 0.5f;
  // The borders are 32 texels of a 64-texel picture, so the four corners use up the whole disc and
  // the middle slices stretch its centre lines. A radius of 16 gives a scale of 0.5, which draws
  // each 32-texel border 16 wide.
  const engine::SliceGrid g = engine::SliceRect(r, Vec2(2 * half), engine::Vec4(half), radius / half);
  quads.SetTexture(corner.id());
  std::uint32_t c = PackColor(color);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Vec3 p[4] = {{g.x[i], g.y[j], 0}, {g.x[i + 1], g.y[j], 0}, {g.x[i + 1], g.y[j + 1], 0}, {g.x[i], g.y[j + 1], 0}};
      Vec2 uv[4] = {{g.u[i], g.v[j]}, {g.u[i + 1], g.v[j]}, {g.u[i + 1], g.v[j + 1]}, {g.u[i], g.v[j + 1]}};
      quads.Quad(p, uv, c);
    }
}

void Renderer::Impl::EndOverlay() {
  // The font is uploaded after the text has been collected and before the draw that reads its
  // atlas.
  font.Upload();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that coverage adds up properly: 0.5 over an empty pixel
  // leaves 0.5, where GL_SRC_ALPHA would leave 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  quads.End(font.atlas().id());
  glDisable(GL_BLEND);
}

void Renderer::Impl::DrawToast(float w, float h) {
  while (!toasts.empty() && toasts.front().shownAt >= 0 && clock - toasts.front().shownAt > kToastSeconds) toasts.pop_front();
  // Without a font the toasts stay queued and unstarted.
  if (toasts.empty() || !font.loaded()) return;
  Toast& t = toasts.front();
  // Time starts at the first draw, not at ShowToast, so a toast that waited behind others still
  // gets its full time.
  if (t.shownAt < 0) t.shownAt = clock;
  double age = clock - t.shownAt;
  // Slides down from the top edge, waits, and fades away.
  float in = static_cast<float>(std::clamp(age / 0.35, 0.0, 1.0));
  // The fade takes the last half second: at age 4.25 the opacity is 0.5.
  float out = static_cast<float>(std::clamp((kToastSeconds - age) / 0.5, 0.0, 1.0));
  // A cubic ease-out, quick at first and then settling: halfway through the slide it has already
  // covered 0.875 of the way.
  float ease = 1.0f - (1.0f - in) * (1.0f - in) * (1.0f - in);
  // Sizes are given for a shorter side of 540 pixels. At 1920 x 1080 the unit is 2, so the toast
  // is 1000 wide with a padding of 32.
  float unit = std::min(w, h) / 540.0f;
  float pad = 16 * unit, titleSize = 22 * unit, textSize = 19 * unit;
  float width = std::min(w - 24 * unit, 500 * unit);
  engine::Label title, body;
  title.text = t.title;
  title.fontSize = titleSize;
  title.bold = true;
  title.richText = false;
  title.alignment = engine::TextAlignment::TopLeft;
  body.text = t.text;
  body.fontSize = textSize;
  body.richText = false;
  body.alignment = engine::TextAlignment::TopLeft;
  body.color = engine::Color{0.85f, 0.88f, 0.95f, 1};
  engine::TextLayout tl = title.Layout(width - 2 * pad), bl = body.Layout(width - 2 * pad);
  // An empty body takes neither its own height nor the gap of 4 units above it.
  float height = pad * 2 + tl.size.y + (t.text.empty() ? 0 : bl.size.y + 4 * unit);
  float x = (w - width) * 0.5f;
  // y counts upwards from the bottom. At ease 0 the terms cancel to y = h, just above the screen;
  // at ease 1 the toast rests 12 units below the top edge.
  float y = h - 12 * unit - height + (1 - ease) * (height + 12 * unit);
  title.opacity = body.opacity = out;
  RoundedRect(engine::Rect(x, y - 3 * unit, width, height), 14 * unit, {0, 0, 0, 0.18f * out});  // soft drop
  RoundedRect(engine::Rect(x, y, width, height), 14 * unit, {0.10f, 0.13f, 0.22f, 0.92f * out});
  float top = y + height - pad;
  canvas.AppendText(quads, title, tl, glm::translate(engine::Mat4(1), Vec3(x + pad, top, 0)), TextStyle{});
  if (!t.text.empty())
    canvas.AppendText(quads, body, bl, glm::translate(engine::Mat4(1), Vec3(x + pad, top - tl.size.y - 4 * unit, 0)), TextStyle{});
}

void Renderer::Draw(engine::Scene& scene, int width, int height) {
  Impl& m = *impl_;
  // A minimised window can report 0, which would leave the targets and projections without a size.
  width = std::max(width, 1);
  height = std::max(height, 1);
  m.stats = RenderStats{};
  if (engine::Screen::width() != width || engine::Screen::height() != height) engine::Screen::SetSize(width, height);
  const bool hasApp = engine::App::HasCurrent();
  const float dt = hasApp ? engine::Time::deltaTime() : 1.0f / 60.0f;
  // Unscaled time keeps toasts moving while the game is paused. Without an app each Draw counts as
  // 1/60 of a second.
  m.clock = hasApp ? engine::Time::unscaledTime() : m.clock + 1.0 / 60.0;

  // Built once per frame and used twice: by the scene pass for each view, and further down for the
  // screen canvases.
  std::vector<engine::UiDrawItem> ui = engine::UiSystem::DrawList(scene);
  m.canvas.BeginFrame(scene);

  // The scene in linear light, with room above 1 for bloom (encoded: see the shaders).
  m.sceneTarget.Resize(width, height, true, GL_RGB10_A2);
  m.sceneTarget.Bind();
  std::vector<engine::Camera*> cameras = engine::Camera::AllCameras();
  // Cameras with a lower depth are drawn first and the higher ones paint over them; a stable sort
  // keeps equal depths in their listed order, so they do not swap between frames.
  std::stable_sort(cameras.begin(), cameras.end(), [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
  std::vector<View> views;
  for (const engine::Camera* cam : cameras) views.push_back(MakeView(cam, width, height));
  if (views.empty()) {
    if (!m.warnedNoCamera) engine::Log::Warning("Renderer: the scene has no enabled camera; it is shown from a default viewpoint");
    m.warnedNoCamera = true;
    views.push_back(MakeView(nullptr, width, height));
  }
  // Every camera paints its whole viewport (sky included); only a screen that no camera
  // covers whole needs clearing first.
  const engine::Rect& first = views.front().viewport;
  // Only the camera drawn first is looked at. If it fills just the left half, the colour is
  // cleared even when a later camera covers the rest.
  bool covered = first.x <= 0 && first.y <= 0 && first.xMax() >= static_cast<float>(width) && first.yMax() >= static_cast<float>(height);
  // glClear obeys the depth mask, so a mask left off by an earlier pass would keep the old depth
  // values.
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(covered ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m.scenePass.ResetStats();
  // Particles move once per frame, before the loop, however many views then draw them.
  m.particles.Simulate(scene, dt);
  for (std::size_t i = 0; i < views.size(); ++i) {
    // Only the first view passes on the frame's time; the others pass 0, so a second camera does
    // not make time run twice.
    m.scenePass.Draw(scene, views[i], i == 0 ? dt : 0.0f, ui);
    m.particles.Draw(views[i]);
    m.stats.particles += m.particles.particles();
  }
  const ScenePassStats& sp = m.scenePass.stats();
  m.stats.meshes = sp.meshes;
  m.stats.meshDraws = sp.meshDraws;
  m.stats.culled = sp.culled;
  m.stats.shadows = sp.shadows;
  m.stats.shadowDraws = sp.shadowDraws;
  m.stats.rigs = sp.rigs;
  m.stats.worldLabels = sp.worldLabels;

  const engine::Camera* main = engine::Camera::Main();
  const engine::PostProcessStack* stack = main ? main->GetComponent<engine::PostProcessStack>() : nullptr;
  // Stays null without a main camera, without a stack on it or with the stack switched off; the
  // post pass then only encodes the scene.
  const engine::PostProcessProfile* profile = stack && stack->isActiveAndEnabled() ? stack->profile.get() : nullptr;
  // The post pass draws into whatever is bound, so the window has to be bound before it.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m.timer.Begin(Pass::Post);
  // The clock is wrapped while still a double. After a day a float could only step by about 0.008
  // s, but below 1000 its steps stay under 0.0001 s.
  m.post.Draw(m.sceneTarget, width, height, profile, static_cast<float>(std::fmod(m.clock, 1000.0)));
  m.stats.postPasses = m.post.passes();

  // Screen canvases and toasts, straight onto the picture.
  m.timer.Begin(Pass::Ui);
  // Earlier passes may have left a smaller viewport, such as that of a camera covering part of the
  // screen.
  glViewport(0, 0, width, height);
  // The scene pass shares this batch, so its calls are dropped here and uiDraws counts only the
  // overlay.
  m.quads.ResetStats();
  // One unit is one pixel with the origin at the lower left. Colours are not converted to linear
  // light, as the picture underneath is already encoded for the screen.
  m.quads.Begin(glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -10000.0f, 10000.0f), false);
  m.quads.SetTexture(m.textures.White().id());
  for (const engine::UiDrawItem& item : ui) {
    if (!item.rootCanvas || item.rootCanvas->renderMode != engine::CanvasRenderMode::ScreenSpace) continue;
    m.quads.SetClip(item.clipped ? std::optional<engine::Rect>(item.clip) : std::nullopt);
    m.canvas.Append(m.quads, item);
  }
  // Otherwise the toast would be cut by the clip of the last canvas item.
  m.quads.SetClip(std::nullopt);
  m.DrawToast(static_cast<float>(width), static_cast<float>(height));
  m.EndOverlay();
  m.timer.EndFrame();
  // Read after EndOverlay, because the calls are counted only when the batch is drawn.
  m.stats.uiDraws = m.quads.drawCalls();
  m.stats.glyphs = m.font.glyphCount();
  if (engine::Time::frameCount() % 120 == 0) m.textures.Collect();
}

// Needs Init but no scene: it clears the window itself and uses the overlay's batch and blending.
void Renderer::DrawProgress(const std::string& titleText, float share, int width, int height) {
  Impl& m = *impl_;
  width = std::max(width, 1);
  height = std::max(height, 1);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glClearColor(0.10f, 0.13f, 0.22f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m.quads.ResetStats();
  m.quads.Begin(glm::ortho(0.0f, w, 0.0f, h, -10000.0f, 10000.0f), false);
  const float unit = std::min(w, h) / 540.0f;
  const float barW = std::min(w - 60 * unit, 420 * unit), barH = 22 * unit;
  const float x = (w - barW) * 0.5f, y = h * 0.5f - barH * 0.5f;
  m.RoundedRect(engine::Rect(x, y, barW, barH), barH * 0.5f, {0.22f, 0.26f, 0.38f, 1});
  const float filled = barW * std::clamp(share, 0.0f, 1.0f);
  // A fill narrower than the bar is high could not keep its round ends, so it is left out. With a
  // bar of 420 by 22 that hides shares below about 5%.
  if (filled >= barH) m.RoundedRect(engine::Rect(x, y, filled, barH), barH * 0.5f, {0.96f, 0.76f, 0.20f, 1});
  if (m.font.loaded()) {
    engine::Label title;
    title.text = titleText;
    title.fontSize = 26 * unit;
    title.bold = true;
    title.richText = false;
    title.alignment = engine::TextAlignment::TopLeft;
    engine::TextLayout tl = title.Layout(barW);
    m.canvas.AppendText(m.quads, title, tl, glm::translate(engine::Mat4(1), Vec3((w - tl.size.x) * 0.5f, y + barH + 24 * unit + tl.size.y, 0)),
                        TextStyle{});
  }
  m.EndOverlay();
}

// Call it after drawing and before the buffers are swapped, since a back buffer's content is
// undefined after a swap.
std::vector<unsigned char> Renderer::ReadPixels(int width, int height) const {
  std::vector<unsigned char> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows start at the bottom; pictures start at the top.
  std::vector<unsigned char> flipped(px.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // With a height of 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
  for (int y = 0; y < height; ++y)
    std::copy(px.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
              px.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
              flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)));
  // Blending leaves varying alpha in the window, which would show as holes in a saved picture.
  for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return flipped;
}

}  // namespace client
