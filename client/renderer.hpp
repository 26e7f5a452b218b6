#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace client {

struct View;

struct RenderStats {
  int meshes = 0;       // mesh instances drawn, rig parts included
  int meshDraws = 0;    // instanced draw calls for them
  int culled = 0;       // renderers outside every view
  int shadows = 0;      // instances in the shadow map
  int shadowDraws = 0;  // draw calls made for it this frame (none while it is still up to date)
  int rigs = 0;
  int worldLabels = 0;
  int uiDraws = 0;      // draw calls of text, pictures and canvases
  int postPasses = 0;
  int particles = 0;    // particle quads drawn, over every view
  int glyphs = 0;       // glyphs in the font atlas so far
};

// Draws the engine's scene data: meshes, character rigs and their shadows, sprites, world labels,
// the UI canvases and the camera's post-processing look, plus short messages (toasts).
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Reads and rasterises the text fonts: from the content folder's fonts/ when present, else
  // the system's DejaVu fonts. Needs no GL context, so it may run on another thread while the
  // window opens (nothing else may use the renderer meanwhile). False (logged) without a font:
  // text is then not drawn.
  bool LoadFonts(const std::string& contentDir);
  // Needs the GL context current. Loads the fonts first if LoadFonts has not run.
  bool Init(const std::string& contentDir, std::string& error);
  // One frame into the default framebuffer, `width` x `height` pixels. The engine's Screen is
  // kept at that size so cameras and canvases follow.
  void Draw(engine::Scene& scene, int width, int height);
  // The last drawn frame as opaque RGBA rows from the top.
  std::vector<unsigned char> ReadPixels(int width, int height) const;
  // A screen of its own, with `title` and a bar filled to `share` (0..1): what the window shows
  // while the park plays the time the player was away.
  void DrawProgress(const std::string& title, float share, int width, int height);
  // A message shown over the game for a few seconds (due notifications).
  void ShowToast(const std::string& title, const std::string& text);
  const RenderStats& stats() const;
  // Billboards and other see-through effects, drawn into the 3D scene after its transparent
  // meshes (see ScenePass::SetTransparentDraw). Empty: none.
  void SetTransparentDraw(std::function<void(const View& view)> draw);
  // Times each pass on the GPU (timer queries; each frame then waits for its picture).
  void SetPassTiming(bool on);
  // Average GPU milliseconds per pass since timing was switched on; "" when off.
  std::string PassTimings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace client
